#include "engine/ui/json_read.h"

#include <stdexcept>

namespace engine::ui::json {

void Fail(const char* owner, const char* key, const char* expected) {
  throw std::runtime_error(std::string(owner) + ": \"" + key + "\" must be " + expected);
}

namespace {
const nlohmann::json* Find(const nlohmann::json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

bool AllNumbers(const nlohmann::json& v, size_t minSize, size_t maxSize) {
  if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
  for (auto& e : v)
    if (!e.is_number()) return false;
  return true;
}
}  // namespace

void ReadFloat(const nlohmann::json& j, const char* owner, const char* key, float& out) {
  if (auto* v = Find(j, key)) {
    if (!v->is_number()) Fail(owner, key, "a number");
    out = v->get<float>();
  }
}

void ReadInt(const nlohmann::json& j, const char* owner, const char* key, int& out) {
  if (auto* v = Find(j, key)) {
    if (!v->is_number_integer()) Fail(owner, key, "a whole number");
    out = v->get<int>();
  }
}

void ReadBool(const nlohmann::json& j, const char* owner, const char* key, bool& out) {
  if (auto* v = Find(j, key)) {
    if (!v->is_boolean()) Fail(owner, key, "true or false");
    out = v->get<bool>();
  }
}

void ReadString(const nlohmann::json& j, const char* owner, const char* key, std::string& out) {
  if (auto* v = Find(j, key)) {
    if (!v->is_string()) Fail(owner, key, "a text");
    out = v->get<std::string>();
  }
}

void ReadVector2(const nlohmann::json& j, const char* owner, const char* key, Vector2& out) {
  if (auto* v = Find(j, key)) {
    if (!AllNumbers(*v, 2, 2)) Fail(owner, key, "an array of two numbers");
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  }
}

void ReadColor(const nlohmann::json& j, const char* owner, const char* key, Color& out) {
  if (auto* v = Find(j, key)) {
    if (!AllNumbers(*v, 3, 4)) Fail(owner, key, "an array of three or four numbers");
    out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() > 3 ? (*v)[3].get<float>() : 1.0f};
  }
}

}  // namespace engine::ui::json
