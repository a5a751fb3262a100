/*
 * Writes a player.json with one identifier after another into a temporary package folder,
 * configures the application from it and checks which identifier is in force.
 */
#include "engine/application.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/engine_fixture.h"

namespace {

// The identifier names the default data folder: one that is no identifier is not taken.
TEST(Application, APlayerSettingsIdentifierThatIsNoIdentifierIsNotTaken) {
  const std::string package = test::MakeTempDir("gh-package"), data = test::MakeTempDir("gh-data");
  struct Case {
    std::string json, identifier;
  };
  // Path-like, empty and non-string values all fall back to the default identifier, and Configure
  // still succeeds.
  const Case cases[] = {
      {R"({"identifier": "com.example.game"})", "com.example.game"},
      {R"({"identifier": "../../outside"})", "com.gamehost.sample"},
      {R"({"identifier": "a/b"})", "com.gamehost.sample"},
      {R"({"identifier": ""})", "com.gamehost.sample"},
      {R"({"identifier": 5})", "com.gamehost.sample"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Every pass overwrites the same file, so Configure has to read it afresh and must not keep
    // the previous case's identifier.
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

}  // namespace
