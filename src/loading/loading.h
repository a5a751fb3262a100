#pragma once
// The loading screen shown from the first frame until the game's first screen.
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

class Loading : public engine::Component {
 public:
  std::string_view typeName() const override { return "Loading"; }
  // Runs the start-up download of every bundle the game needs; ends when all are present.
  engine::Routine Run();
  // Puts a start-up failure on screen.
  void ShowError(const std::string& message);
  const std::string& errorText() const { return errorText_; }

 private:
  std::string errorText_;
};

void RegisterLoadingComponents();
