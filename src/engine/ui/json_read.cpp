/*
 * Reads the array-shaped settings, vectors and colours, checking that the value is an array of the
 * right length holding only numbers before it is converted. A key that is not found leaves the
 * output as it was, so callers' defaults survive.
 */
#include "engine/ui/json_read.h"

namespace engine::ui::json {

namespace {
bool AllNumbers(const nlohmann::json& v, size_t minSize, size_t maxSize) {
  if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
  for (auto& e : v)
    if (!e.is_number()) return false;
  return true;
}
}  // namespace

void ReadVector2(const nlohmann::json& j, std::string_view owner, std::string_view key, Vector2& out) {
  if (auto* v = json_fields::Find(j, key)) {
    if (!AllNumbers(*v, 2, 2)) Fail(owner, key, "must be an array of two numbers");
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  }
}

void ReadColor(const nlohmann::json& j, std::string_view owner, std::string_view key, Color& out) {
  if (auto* v = json_fields::Find(j, key)) {
    if (!AllNumbers(*v, 3, 4)) Fail(owner, key, "must be an array of three or four numbers");
    // Without a fourth number alpha is 1, so [1, 0, 0] becomes {1, 0, 0, 1}.
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() > 3 ? (*v)[3].get<float>() : 1.0f};
  }
}

}  // namespace engine::ui::json
