/*
 * Writes a player.json into a temporary package folder, configures the application from it and
 * reads back what was accepted. A refused value does not make Configure fail: the field falls back
 * to the host's default. The cases of a test share their folders and one process, so a new
 * Configure must also replace what the one before it set.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "support/engine_fixture.h"

namespace {

// The identifier names the default data folder: one that is no identifier is not taken.
TEST(Application, APlayerSettingsIdentifierThatIsNoIdentifierIsNotTaken) {
  const std::string package = test::MakeTempDir("gh-package"), data = test::MakeTempDir("gh-data");
  struct Case {
    std::string json, identifier;
  };
  // The good identifier comes first, so the refused ones after it also show that it does not
  // linger.
  const Case cases[] = {
      {R"({"identifier": "com.example.game"})", "com.example.game"},
      {R"({"identifier": "../../outside"})", "com.gamehost.sample"},
      {R"({"identifier": "a/b"})", "com.gamehost.sample"},
      {R"({"identifier": ""})", "com.gamehost.sample"},
      {R"({"identifier": 5})", "com.gamehost.sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    test::WriteFile(package + "/player.json", c.json);
    engine::Application::Facts facts;
    facts.packageFolder = package;
    facts.dataFolder = data;
    ASSERT_TRUE(engine::Application::Configure(facts));
    EXPECT_EQ(engine::Application::identifier(), c.identifier);
  }
  std::filesystem::remove_all(package);
  std::filesystem::remove_all(data);
}

// The game's name titles the window: one short line of text, else the host's own name.
TEST(Application, TheGamesNameIsTakenOnlyAsOneShortLineOfText) {
  const std::string package = test::MakeTempDir("gh-package"), data = test::MakeTempDir("gh-data");
  struct Case {
    std::string json, name;
  };
  const Case cases[] = {
      {R"({"name": "Sort Puzzle"})", "Sort Puzzle"},
      {R"({"name": "Tubes d'\u00e9t\u00e9 \u6c34"})", "Tubes d'\u00e9t\u00e9 \u6c34"},
      {R"({})", "gamehost"},
      {R"({"name": ""})", "gamehost"},
      {R"({"name": 7})", "gamehost"},
      {R"({"name": "two\nlines"})", "gamehost"},
      {R"({"name": "bell\u0007"})", "gamehost"},
      {R"({"name": ")" + std::string(101, 'x') + R"("})", "gamehost"},
      {"not json", "gamehost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    test::WriteFile(package + "/player.json", c.json);
    engine::Application::Facts facts;
    facts.packageFolder = package;
    facts.dataFolder = data;
    ASSERT_TRUE(engine::Application::Configure(facts));
    // Wrapping the expected name in quotes works because none of these names holds a quote or a
    // backslash.
    EXPECT_EQ(engine::Application::gameName(), nlohmann::json::parse("\"" + c.name + "\"").get<std::string>());
    // No icon is written here: the path is given whether or not the file exists.
    EXPECT_EQ(engine::Application::iconFile(), engine::Application::packageFolder() + "/icon.png");
  }
  std::filesystem::remove_all(package);
  std::filesystem::remove_all(data);
}

}  // namespace
