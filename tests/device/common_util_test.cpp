/*
 * Checks the CommonUtil helpers for countdown texts, user ids, the release check and list
 * conversion. The countdown and list tests call pure conversions, while the others run on the
 * engine fixture because they depend on settings, the clock or the configured application.
 * GetUserId stores its id under "user_id", and later calls must return that stored value.
 */
#include "device/common_util.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/settings.h"
#include "engine/time.h"
#include "support/engine_fixture.h"

namespace {

class CommonUtilTest : public test::EngineTest {
 protected:
  void Configure(engine::Platform platform, const std::string& identifier) { ConfigureApp(platform, identifier); }
};

TEST(CountdownTest, BothFormatsAtTheirThresholds) {
  struct Case {
    int32_t seconds;
    const char* twoUnits;
    const char* oneUnit;
  };
  // A larger unit starts only above its threshold: 86400 still reads in hours, 86401 in days. The
  // two-unit text cuts off the rest, so 7322 seconds (2h 2m 2s) gives "2h 2m", while the one-unit
  // text rounds up to "3h" and has no days. Values up to 60, negatives included, stay in seconds.
  const Case cases[] = {
      {86401, "1d 0h", "25h"}, {86400, "24h 0m", "24h"}, {3601, "1h 0m", "2h"},   {3600, "60m 0s", "60m"},
      {61, "1m 1s", "2m"},     {60, "60s", "60s"},       {0, "0s", "0s"},         {-5, "-5s", "-5s"},
      {90061, "1d 1h", "26h"}, {7322, "2h 2m", "3h"},    {INT32_MIN, "-2147483648s", "-2147483648s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonUtil::getTimeStr(c.seconds), c.twoUnits) << c.seconds;
    EXPECT_EQ(CommonUtil::getTimeStrSimple(c.seconds), c.oneUnit) << c.seconds;
  }
  // The one-unit text divides in single precision: INT32_MAX reads as 2^31 there.
  EXPECT_EQ(CommonUtil::getTimeStr(INT32_MAX), "24855d 3h");
  // 2^31 / 3600 is about 596523.2, which rounds up to 596524.
  EXPECT_EQ(CommonUtil::getTimeStrSimple(INT32_MAX), "596524h");
}

TEST_F(CommonUtilTest, UserIdIsMadeOnceStoredAndStable) {
  std::string first = CommonUtil::GetUserId();
  auto digits = [](const std::string& s) { return !s.empty() && std::all_of(s.begin(), s.end(), ::isdigit); };
  // 13 digits, "_" and 5 digits make 19. This has to stop the test on failure, since the index and
  // substr calls below rely on the length.
  ASSERT_EQ(first.size(), 19u) << first;
  EXPECT_TRUE(digits(first.substr(0, 13)) && first[13] == '_' && digits(first.substr(14))) << first;
  int random = std::stoi(first.substr(14));
  EXPECT_GE(random, 10000);
  EXPECT_LE(random, 99998);
  EXPECT_EQ(engine::Settings::GetString("user_id"), first);
  // With the clock a day ahead, a newly made id would start with other milliseconds, so an equal
  // id must come from the settings.
  engine::WallClock::SetUtcSourceForTesting([] { return std::chrono::system_clock::now() + std::chrono::hours(24); });
  EXPECT_EQ(CommonUtil::GetUserId(), first);
}

TEST_F(CommonUtilTest, AStoredUserIdIsKept) {
  engine::Settings::SetString("user_id", "1600000000000_12345");
  EXPECT_EQ(CommonUtil::GetUserId(), "1600000000000_12345");
  EXPECT_EQ(engine::Settings::GetString("user_id"), "1600000000000_12345");
}

TEST_F(CommonUtilTest, NewUserIdRoundsHalfMillisecondsToEven) {
  using namespace std::chrono;
  struct Case {
    int64_t microseconds;
    const char* millis;
  };
  // The first two are exact ties: 1700000000000.5 goes down to the even 0, and 1700000000001.5
  // goes up to the even 2. The other two lie just beside a tie and round to the nearest.
  const Case cases[] = {{1700000000000500, "1700000000000_"}, {1700000000001500, "1700000000002_"},
                        {1700000000001499, "1700000000001_"}, {1700000000001501, "1700000000002_"}};
  for (const Case& c : cases) {
    engine::WallClock::SetUtcSourceForTesting([&] { return system_clock::time_point(duration_cast<system_clock::duration>(microseconds(c.microseconds))); });
    // Only the start is compared because the part after "_" is random.
    EXPECT_TRUE(CommonUtil::NewUserId().starts_with(c.millis)) << c.microseconds;
  }
}

TEST_F(CommonUtilTest, ReleaseCheckNeedsAndroidAndNoDevelopmentSuffix) {
  struct Case {
    engine::Platform platform;
    const char* identifier;
    bool release;
  };
  // The marker is "v_" at the start of the piece after the last dot, so "puzzlev_" still counts as
  // release.
  const Case cases[] = {
      {engine::Platform::Android, "com.example.puzzle", true},
      {engine::Platform::Android, "com.example.v_puzzle", false},
      {engine::Platform::Android, "com.v_example.puzzle", true},  // only the last piece counts
      {engine::Platform::Android, "com.example.puzzlev_", true},
      {engine::Platform::Android, "v_nodots", false},             // no ".": the whole name
      {engine::Platform::Android, "nodots", true},
      {engine::Platform::Android, "com.example.", true},          // empty last piece
      {engine::Platform::Linux, "com.example.puzzle", false},
      {engine::Platform::Ios, "com.example.puzzle", false},
      {engine::Platform::Editor, "com.example.puzzle", false},
  };
  for (const Case& c : cases) {
    Configure(c.platform, c.identifier);
    EXPECT_EQ(CommonUtil::IsReleaseApk(), c.release) << c.identifier << " on " << engine::Application::PlatformName(c.platform);
    EXPECT_EQ(CommonUtil::IsWindowsEditor(), c.platform == engine::Platform::Editor);
  }
}

TEST(ToObjectListTest, CopiesIntegersAndGivesAnEmptyListForNull) {
  EXPECT_TRUE(CommonUtil::ToObjectList(nullptr).empty());
  std::vector<int32_t> input{3, -1, 7};
  auto objects = CommonUtil::ToObjectList(&input);
  ASSERT_EQ(objects.size(), 3u);
  // any_cast throws unless the element holds exactly int32_t, so these lines check the stored type
  // as well as the value.
  EXPECT_EQ(std::any_cast<int32_t>(objects[0]), 3);
  EXPECT_EQ(std::any_cast<int32_t>(objects[1]), -1);
  EXPECT_EQ(std::any_cast<int32_t>(objects[2]), 7);
  EXPECT_EQ(input, (std::vector<int32_t>{3, -1, 7}));
}

}  // namespace
