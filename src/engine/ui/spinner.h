#pragma once
// Turns the Image on its object at a steady speed: the "busy" mark of a loading screen. It counts
// unscaled time, so it keeps turning whatever the game does to the time scale.
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace engine::ui {

class Spinner : public CloneableComponent<Spinner> {
 public:
  std::string_view typeName() const override { return "Spinner"; }
  // {"degreesPerSecond":-270} (negative turns clockwise)
  void Configure(const nlohmann::json& settings) override;
  float degreesPerSecond = -270;

 protected:
  void Update() override;
};

}  // namespace engine::ui
