/*
 * Each update adds the turn for the elapsed time to the rotation of the Image beside it, or does
 * nothing without one.
 */
#include "engine/ui/spinner.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/time.h"
#include "engine/ui/graphic.h"
#include "engine/ui/json_read.h"

namespace engine::ui {

void Spinner::Configure(const nlohmann::json& settings) { json::ReadFloat(settings, "Spinner", "degreesPerSecond", degreesPerSecond); }

void Spinner::Update() {
  auto* image = sceneObject()->GetComponent<Image>();
  if (!image) return;
  // fmod keeps the sign: -350 turned by -27 becomes -17.
  image->rotation = std::fmod(image->rotation + degreesPerSecond * Time::unscaledDeltaTime(), 360.0f);
}

}  // namespace engine::ui
