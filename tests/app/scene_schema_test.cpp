// docs/scene.schema.json against the scene and prefab files of the repository, and against the
// component types the host registers, so the written-down format cannot drift from the reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "boot/registration.h"
#include "engine/json_schema.h"
#include "engine/scene.h"

namespace fs = std::filesystem;

namespace {

// An unreadable file leaves the text empty, and parse throws on empty text, so a wrong path fails
// the test instead of passing as an empty document.
nlohmann::json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str());
}

const nlohmann::json& SchemaDocument() {
  static const nlohmann::json doc = ReadJson(fs::path(GAMEHOST_SOURCE_DIR) / "docs" / "scene.schema.json");
  return doc;
}

// "" when `doc` passes, else the errors.
std::string Validate(const nlohmann::json& doc) {
  // Built on the first call and kept until the process ends, so later documents are checked
  // without building it again.
  static const auto* schema = new engine::json_schema::Schema(SchemaDocument());
  std::string out;
  for (const auto& e : schema->Check(doc)) {
    // The context parts are joined without a separator and followed by the description, one error
    // to a line.
    for (const auto& c : e.context) out += c;
    out += ": " + e.description + "\n";
  }
  return out;
}

TEST(SceneSchema, AcceptsEverySceneAndPrefabOfTheRepository) {
  const fs::path source(GAMEHOST_SOURCE_DIR);
  std::vector<fs::path> files;
  for (const char* folder : {"samples", "src/app/templates"})
    for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
      const fs::path& p = entry.path();
      // A plain .json file counts only when it lies directly in a folder named "scenes":
      // scenes/a.json is taken, scenes/sub/a.json is not. Other JSON files of the samples are thus
      // not held to the schema.
      bool sceneJson = p.extension() == ".json" && p.parent_path().filename() == "scenes";
      if (entry.is_regular_file() && (p.extension() == ".scene" || p.extension() == ".prefab" || sceneJson)) files.push_back(p);
    }
  // Keeps the loop below from passing with little or nothing to check, should the folders move or
  // the filter stop matching.
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) EXPECT_EQ(Validate(ReadJson(file)), "") << file;
}

TEST(SceneSchema, RefusesWhatTheReaderRefuses) {
  // Each text holds one kind of mistake, in order: a misspelt property, a value of the wrong type,
  // a colour with too few numbers, a misspelt object key, an unknown enum word and a wrong
  // top-level key.
  const char* bad[] = {
      R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontsize": 3}]}]})",
      R"({"objects": [{"name": "A", "components": [{"type": "Text", "fontSize": "big"}]}]})",
      R"({"objects": [{"name": "A", "components": [{"type": "Image", "color": [1, 1]}]}]})",
      R"({"objects": [{"name": "A", "childen": []}]})",
      R"({"objects": [{"name": "A", "components": [{"type": "ScrollView", "movement": "free"}]}]})",
      R"({"scene": []})",
  };
  for (const char* text : bad) EXPECT_NE(Validate(nlohmann::json::parse(text)), "") << text;
  EXPECT_EQ(Validate(nlohmann::json::parse(R"({"objects": [{"name": "A", "components": [{"type": "Spin", "speed": 3}]}]})")), "")
      << "a type of the game's assembly is left to the assembly";
}

TEST(SceneSchema, DescribesExactlyTheRegisteredComponentTypes) {
  RegisterHostComponents();
  std::set<std::string> described;
  // Only definitions whose "type" property has an enum count as component types; other definitions
  // are passed over. The definition's key is what gets compared, so it must equal the registered
  // name.
  for (auto& [name, definition] : SchemaDocument()["definitions"].items())
    if (definition.contains("properties") && definition["properties"].contains("type") && definition["properties"]["type"].contains("enum"))
      described.insert(name);
  auto registered = engine::components::RegisteredTypes();
  EXPECT_EQ(described, std::set<std::string>(registered.begin(), registered.end()));
}

}  // namespace
