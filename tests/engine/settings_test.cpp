#include "engine/settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/random.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

class SettingsTest : public test::EngineTest {};

TEST_F(SettingsTest, ValuesByKindWithFallbacks) {
  EXPECT_EQ(Settings::GetInt("n", 7), 7);
  Settings::SetInt("n", 3);
  Settings::SetFloat("f", 0.25f);
  Settings::SetString("s", "it's \"quoted\"; DROP TABLE settings;--");
  EXPECT_EQ(Settings::GetInt("n", 7), 3);
  EXPECT_FLOAT_EQ(Settings::GetFloat("f"), 0.25f);
  EXPECT_EQ(Settings::GetString("s"), "it's \"quoted\"; DROP TABLE settings;--");
  EXPECT_EQ(Settings::GetInt("s", -1), -1);  // another kind reads as the fallback
  EXPECT_TRUE(Settings::HasKey("n"));
  Settings::DeleteKey("n");
  EXPECT_FALSE(Settings::HasKey("n"));
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
  // The child process writes and exits; this process opens the store afterwards, as a restart would.
  pid_t child = fork();
  if (child == 0) {
    Settings::SetInt("SETTING_BGMUSIC", 0);
    Settings::SetString("LANG", "fr_ca");
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Settings::GetInt("SETTING_BGMUSIC", 1), 0);
  EXPECT_EQ(Settings::GetString("LANG"), "fr_ca");
}

TEST_F(SettingsTest, DamagedDatabaseIsSetAsideAndAFreshStoreIsUsed) {
  test::WriteFile(dataDir + "/settings.db", std::string(4096, 'x'));
  Settings::SetInt("after", 1);
  EXPECT_EQ(Settings::GetInt("after"), 1);
  bool setAside = false;
  for (auto& e : std::filesystem::directory_iterator(dataDir))
    setAside |= e.path().filename().string().starts_with("settings.db.damaged-");
  EXPECT_TRUE(setAside);
  auto lines = log::Captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("E Settings store") && l.find("damaged") != std::string::npos; }));
}

TEST(RandomTest, SeededSequencesRepeatAndRangesExcludeTheUpperBound) {
  Random::InitState(102030400);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random::Range(3, 5));
  Random::InitState(102030400);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(3, 5), first[i]);
  EXPECT_TRUE(std::count(first.begin(), first.end(), 3) > 0 && std::count(first.begin(), first.end(), 4) > 0);
  EXPECT_EQ(std::count(first.begin(), first.end(), 5), 0);
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::seed(), 102030400);
}

}  // namespace
