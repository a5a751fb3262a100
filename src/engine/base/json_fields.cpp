#include "engine/base/json_fields.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace engine::json_fields {

namespace {

// Line and column (both from 1) of the byte at `offset` (from 0); a column counts bytes.
std::string LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// nlohmann's own text without its "[json.exception...] parse error at line L, column C: " lead.
std::string ParseProblem(const nlohmann::json::parse_error& e) {
  std::string_view what = e.what();
  size_t at = what.find(": ");
  return std::string(at == std::string_view::npos ? what : what.substr(at + 2));
}

// nlohmann's text of another fault without its "[json.exception...] " lead.
std::string Problem(const nlohmann::json::exception& e) {
  std::string_view what = e.what();
  size_t at = what.find("] ");
  return std::string(at == std::string_view::npos ? what : what.substr(at + 2));
}

const char* ShapeOf(const nlohmann::json& value) {
  if (value.is_array()) return "a list";
  if (value.is_string()) return "a text";
  if (value.is_number()) return "a number";
  if (value.is_boolean()) return "a boolean";
  return "null";
}

}  // namespace

nlohmann::json ParseObject(std::string_view text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // `byte` counts from 1 and points at the character that broke the parse.
    throw std::runtime_error(LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + ParseProblem(e));
  } catch (const nlohmann::json::exception& e) {
    // A number beyond a double's range ("number overflow parsing '1e999'"): nlohmann names the
    // token but not where it stands, so the first place the token stands is given.
    const std::string problem = Problem(e);
    const size_t open = problem.find('\''), close = problem.rfind('\'');
    const size_t at = open != std::string::npos && close > open ? text.find(problem.substr(open + 1, close - open - 1)) : std::string_view::npos;
    throw std::runtime_error((at == std::string_view::npos ? "" : LineAndColumn(text, at) + ": ") + problem);
  }
  if (!doc.is_object()) throw std::runtime_error(std::string("not a JSON object: the text holds ") + ShapeOf(doc));
  return doc;
}

std::string PathOf(std::string_view where, std::string_view key) {
  std::string path(where);
  if (!path.empty()) path += '.';
  path += key;
  return path;
}

void Fail(std::string_view where, std::string_view key, std::string_view problem) {
  throw FieldError(PathOf(where, key), std::string(problem));
}

void CheckObject(const nlohmann::json& value, std::string_view where) {
  if (!value.is_object()) throw FieldError(where.empty() ? std::string("the file") : std::string(where), "must be an object");
}

const nlohmann::json* Find(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

namespace {
// A limit as a reader would write it: 86400 rather than 86400.000000.
std::string Text(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, d == std::floor(d) && std::fabs(d) < 1e15 ? "%.0f" : "%g", d);
  return buf;
}
}  // namespace

void ReadBool(const nlohmann::json& object, std::string_view where, std::string_view key, bool& out) {
  if (auto* v = Find(object, key)) {
    if (!v->is_boolean()) Fail(where, key, "must be true or false");
    out = v->get<bool>();
  }
}

void ReadInt(const nlohmann::json& object, std::string_view where, std::string_view key, int& out) {
  if (auto* v = Find(object, key)) {
    // Checked before the conversion, which would wrap a larger value round.
    const bool fits = v->is_number_unsigned() ? v->get<unsigned long long>() <= INT_MAX
                                              : v->is_number_integer() && v->get<long long>() >= INT_MIN && v->get<long long>() <= INT_MAX;
    if (!fits) Fail(where, key, "must be a whole number between " + std::to_string(INT_MIN) + " and " + std::to_string(INT_MAX));
    out = v->get<int>();
  }
}

void ReadFloat(const nlohmann::json& object, std::string_view where, std::string_view key, float& out) {
  if (auto* v = Find(object, key)) {
    if (!v->is_number()) Fail(where, key, "must be a number");
    out = v->get<float>();
  }
}

void ReadNumber(const nlohmann::json& object, std::string_view where, std::string_view key, double& out, double min, double max) {
  if (auto* v = Find(object, key)) {
    if (!v->is_number()) Fail(where, key, "must be a number");
    const double d = v->get<double>();
    if (!(d >= min && d <= max)) Fail(where, key, "must lie between " + Text(min) + " and " + Text(max));
    out = d;
  }
}

void ReadString(const nlohmann::json& object, std::string_view where, std::string_view key, std::string& out) {
  if (auto* v = Find(object, key)) {
    if (!v->is_string()) Fail(where, key, "must be a text");
    out = v->get<std::string>();
  }
}

void ReadStringList(const nlohmann::json& object, std::string_view where, std::string_view key, std::vector<std::string>& out) {
  auto* v = Find(object, key);
  if (!v || v->is_null()) return;
  if (!v->is_array()) Fail(where, key, "must be a list of texts");
  std::vector<std::string> list;
  for (size_t i = 0; i < v->size(); ++i) {
    if (!(*v)[i].is_string()) Fail(where, std::string(key) + "[" + std::to_string(i) + "]", "must be a text");
    list.push_back((*v)[i].get<std::string>());
  }
  out = std::move(list);
}

std::string OneOf(const std::vector<std::string_view>& names) {
  std::string text = "must be ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += '"';
    text += names[i];
    text += '"';
  }
  return text;
}

std::string RequiredString(const nlohmann::json& object, std::string_view where, std::string_view key) {
  auto* v = Find(object, key);
  if (!v) Fail(where, key, "is missing (a text)");
  if (!v->is_string()) Fail(where, key, "must be a text");
  return v->get<std::string>();
}

}  // namespace engine::json_fields
