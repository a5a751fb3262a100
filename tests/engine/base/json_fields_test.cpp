// The JSON field readers: an absent optional field keeps its default, a field in the wrong shape
// names itself by its path in the file.
#include <gtest/gtest.h>

#include "engine/base/json_fields.h"

namespace {

using namespace engine::json_fields;
using nlohmann::json;

// What() of the failure `read` raises, or "" when it raises none.
template <class Read>
std::string FailureOf(Read read) {
  try {
    read();
  } catch (const FieldError& e) {
    return e.what();
  }
  return "";
}

TEST(JsonFields, WrongShapesNameTheFieldByItsPath) {
  const json file = json::parse(R"({"on": 1, "count": 1.5, "rate": 2, "name": 3, "list": ["a", 4], "kind": "square"})");
  bool on = true;
  int count = 0;
  double rate = 0;
  std::string name;
  std::vector<std::string> list;
  enum class Kind { Round, Flat } kind = Kind::Round;
  struct Case {
    const char* what;
    std::function<void()> read;
    std::string failure;
  };
  const Case cases[] = {
      {"bool", [&] { ReadBool(file, "tile", "on", on); }, "tile.on: "},
      {"int", [&] { ReadInt(file, "tile", "count", count); }, "tile.count: "},
      {"range", [&] { ReadNumber(file, "", "rate", rate, 0, 1); }, "rate: "},
      {"string", [&] { ReadString(file, "a.b", "name", name); }, "a.b.name: "},
      {"list", [&] { ReadStringList(file, "tile", "list", list); }, "tile.list"},
      {"choice", [&] { ReadChoice(file, "tile", "kind", {{"round", Kind::Round}, {"flat", Kind::Flat}}, kind); },
       "tile.kind: must be \"round\" or \"flat\""},
      {"required", [&] { RequiredString(file, "tile", "missing"); }, "tile.missing: "},
      {"object", [&] { CheckObject(json::array(), "tile"); }, "tile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FailureOf(c.read).rfind(c.failure, 0), 0u) << FailureOf(c.read);
  }
  // Nothing was changed by a failed read.
  EXPECT_TRUE(on);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(kind, Kind::Round);
}

TEST(JsonFields, AbsentFieldsKeepTheirDefaultsAndPresentOnesAreRead) {
  const json file = json::parse(R"({"on": false, "count": 7, "rate": 0.25, "name": "x", "list": ["a", "b"], "kind": "flat"})");
  bool on = true, untouched = true;
  int count = 0;
  double rate = 0;
  std::string name;
  std::vector<std::string> list;
  enum class Kind { Round, Flat } kind = Kind::Round;
  ReadBool(file, "", "on", on);
  ReadBool(file, "", "absent", untouched);
  ReadInt(file, "", "count", count);
  ReadNumber(file, "", "rate", rate, 0, 1);
  ReadString(file, "", "name", name);
  ReadStringList(file, "", "list", list);
  ReadChoice(file, "", "kind", {{"round", Kind::Round}, {"flat", Kind::Flat}}, kind);
  EXPECT_FALSE(on);
  EXPECT_TRUE(untouched);
  EXPECT_EQ(count, 7);
  EXPECT_DOUBLE_EQ(rate, 0.25);
  EXPECT_EQ(name, "x");
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(kind, Kind::Flat);
  EXPECT_EQ(RequiredString(file, "", "name"), "x");
  EXPECT_EQ(Find(file, "absent"), nullptr);
  EXPECT_EQ(PathOf("", "key"), "key");
}

// Broken JSON is named by the line and column (bytes, from 1) of the token that broke the parse,
// its last character; JSON of another shape by what it holds.
TEST(JsonFields, ParseObjectSaysWhereTheTextBreaks) {
  EXPECT_EQ(ParseObject(R"({"a": 1})")["a"], 1);
  struct Case {
    const char* text;
    const char* start;
  };
  const Case cases[] = {
      {"{\"a\": 1,}", "line 1, column 9: syntax error"},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "line 3, column 5: syntax error"},
      {"{\"a\": [1, 2\n", "line 2, column 1: syntax error"},
      {"", "line 1, column 1: syntax error"},
      {"[1]", "not a JSON object: the text holds a list"},
      {"\"x\"", "not a JSON object: the text holds a text"},
      // Beyond a double's range: a fault of its own kind in the parser, once a crash of the player.
      {"{\n  \"a\": 77777E7777777\n}", "line 2, column 8: number overflow parsing '77777E7777777'"},
  };
  for (const Case& c : cases) {
    try {
      ParseObject(c.text);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << c.text << " -> " << e.what();
    }
  }
}

}  // namespace
