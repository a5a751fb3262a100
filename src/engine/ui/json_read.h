#pragma once
// Reading component settings from scene files. A key that is present with the wrong shape is a
// scene error (thrown, with the component and key named); a missing key keeps the default.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace engine::ui::json {

void ReadFloat(const nlohmann::json& j, const char* owner, const char* key, float& out);
void ReadInt(const nlohmann::json& j, const char* owner, const char* key, int& out);
void ReadBool(const nlohmann::json& j, const char* owner, const char* key, bool& out);
void ReadString(const nlohmann::json& j, const char* owner, const char* key, std::string& out);
void ReadVector2(const nlohmann::json& j, const char* owner, const char* key, Vector2& out);
// [r, g, b] or [r, g, b, a], each 0..1.
void ReadColor(const nlohmann::json& j, const char* owner, const char* key, Color& out);
// Present key of the wrong kind.
[[noreturn]] void Fail(const char* owner, const char* key, const char* expected);

}  // namespace engine::ui::json
