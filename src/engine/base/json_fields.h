#pragma once
// Reading fields out of the host's JSON files: scenes and prefabs, the ads steering file and the
// content description the packer reads. A missing optional field keeps its default; a field that
// is there in the wrong shape is an error that names it by its path in the file:
// "rewarded.fillRate: must lie between 0 and 1".
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::json_fields {

// A field in the wrong shape; what() is "<path>: <problem>".
class FieldError : public std::invalid_argument {
 public:
  FieldError(const std::string& path, const std::string& problem) : std::invalid_argument(path + ": " + problem) {}
};

// `text` parsed as a JSON object. Broken JSON throws std::runtime_error naming where it breaks
// ("line 3, column 7: syntax error while parsing object key - ..."), as do JSON of another shape
// at the top ("not a JSON object: the text holds a list").
nlohmann::json ParseObject(std::string_view text);

// The path of `key` inside the place `where` names: "rewarded" and "fillRate" give
// "rewarded.fillRate"; an empty `where` (the top of the file) gives the key alone.
std::string PathOf(std::string_view where, std::string_view key);
[[noreturn]] void Fail(std::string_view where, std::string_view key, std::string_view problem);

// `value` must be an object.
void CheckObject(const nlohmann::json& value, std::string_view where);

// The member `key` of `object`, or null when there is none (or `object` is not an object).
const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);

// Optional fields: absent, `out` stays as it is; present in another shape, FieldError.
void ReadBool(const nlohmann::json& object, std::string_view where, std::string_view key, bool& out);
void ReadInt(const nlohmann::json& object, std::string_view where, std::string_view key, int& out);
void ReadFloat(const nlohmann::json& object, std::string_view where, std::string_view key, float& out);
// A number within [min, max].
void ReadNumber(const nlohmann::json& object, std::string_view where, std::string_view key, double& out, double min, double max);
void ReadString(const nlohmann::json& object, std::string_view where, std::string_view key, std::string& out);
void ReadStringList(const nlohmann::json& object, std::string_view where, std::string_view key, std::vector<std::string>& out);

// One of a few names, read as the value it stands for:
//   ReadChoice(s, "ScrollView", "movement", {{"clamped", Movement::Clamped}, {"elastic", Movement::Elastic}}, movement);
template <typename T>
struct Choice {
  std::string_view name;
  T value;
};
// "must be \"a\", \"b\" or \"c\"".
std::string OneOf(const std::vector<std::string_view>& names);
template <typename T>
void ReadChoice(const nlohmann::json& object, std::string_view where, std::string_view key, std::initializer_list<Choice<T>> choices,
                T& out) {
  const nlohmann::json* v = Find(object, key);
  if (!v) return;
  if (v->is_string())
    for (const Choice<T>& c : choices)
      if (v->get_ref<const std::string&>() == c.name) {
        out = c.value;
        return;
      }
  std::vector<std::string_view> names;
  for (const Choice<T>& c : choices) names.push_back(c.name);
  Fail(where, key, OneOf(names));
}

// A field that must be there.
std::string RequiredString(const nlohmann::json& object, std::string_view where, std::string_view key);

}  // namespace engine::json_fields
