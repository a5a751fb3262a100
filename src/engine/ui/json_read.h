#pragma once
// Reading component settings from scene files: the field readers of engine/json_fields.h, with
// the component's type as the place ("Text.fontSize: must be a number"), and the shapes only
// components have.
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/base/json_fields.h"
#include "engine/math.h"

namespace engine::ui::json {

using json_fields::Fail;
using json_fields::ReadBool;
using json_fields::ReadChoice;
using json_fields::ReadFloat;
using json_fields::ReadInt;
using json_fields::ReadString;

void ReadVector2(const nlohmann::json& j, std::string_view owner, std::string_view key, Vector2& out);
// [r, g, b] or [r, g, b, a], each 0..1.
void ReadColor(const nlohmann::json& j, std::string_view owner, std::string_view key, Color& out);

}  // namespace engine::ui::json
