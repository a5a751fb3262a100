#include "platform/java_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/log.h"
#include "platform/desktop/java_bridge_desktop.h"

using platform::java::JavaClass;
using platform::java::JavaException;
using platform::java::JavaObject;

namespace {

// Turns the outcome of a call into a string, so one EXPECT_EQ covers both which exception came and
// whether any came. Only JavaException is caught; any other exception leaves this helper and fails
// the test.
std::string JavaTypeThrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const JavaException& e) {
    return e.javaType();
  }
  return "nothing thrown";
}

// Walks the whole chain from the activity on each call, so a caller that has just changed the
// environment gets an answer built afresh, not one held by an older proxy.
JavaObject FirstLocale() {
  JavaClass player(platform::java::kPlayerClass);
  return player.GetStatic<JavaObject>(platform::java::kCurrentActivityField)
      .Call<JavaObject>("getResources")
      .Call<JavaObject>("getConfiguration")
      .Call<JavaObject>("getLocales")
      .Call<JavaObject>("get", int32_t{0});
}

TEST(JavaBridgeDesktopTest, TheLocaleChainAnswersFromTheProcessLocale) {
  // Both variables outrank LANG, so values inherited from the shell running the tests would hide
  // the one set here.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "pt_BR.UTF-8", 1);
  JavaObject locale = FirstLocale();
  EXPECT_EQ(locale.Call<std::string>("getLanguage"), "pt");
  EXPECT_EQ(locale.Call<std::string>("getCountry"), "BR");
  // LANG still says pt_BR, so this shows LC_MESSAGES winning. "ja" names no territory, and the
  // country must then be empty, not BR left over from LANG.
  setenv("LC_MESSAGES", "ja", 1);
  locale = FirstLocale();
  EXPECT_EQ(locale.Call<std::string>("getLanguage"), "ja");
  EXPECT_EQ(locale.Call<std::string>("getCountry"), "");
}

TEST(JavaBridgeDesktopTest, TimeZoneIdFromTz) {
  struct Case {
    const char* tz;
    const char* id;
  };
  // A leading colon, the zoneinfo directory and a posix/ below it are all stripped:
  // ":/usr/share/zoneinfo/posix/Australia/Sydney" becomes "Australia/Sydney".
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/America/New_York", "America/New_York"},
      {":/usr/share/zoneinfo/posix/Australia/Sydney", "Australia/Sydney"},
      {"UTC", "UTC"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    JavaClass timeZone("java.util.TimeZone");
    EXPECT_EQ(timeZone.CallStatic<JavaObject>("getDefault").Call<std::string>("getID"), c.id) << c.tz;
  }
  // Without TZ the system's own zone: /etc/timezone, the /etc/localtime link, or UTC.
  unsetenv("TZ");
  // The zone depends on the machine, so only a non-empty ID can be expected.
  EXPECT_FALSE(JavaClass("java.util.TimeZone").CallStatic<JavaObject>("getDefault").Call<std::string>("getID").empty());
}

TEST(JavaBridgeDesktopTest, EverythingElseFailsAsAMissingJavaPieceWould) {
  EXPECT_EQ(JavaTypeThrownBy([] { JavaClass("com.google.android.gms.ads.identifier.AdvertisingIdClient"); }), "java.lang.ClassNotFoundException");
  JavaClass player(platform::java::kPlayerClass);
  EXPECT_EQ(JavaTypeThrownBy([&] { player.GetStatic<JavaObject>("mainActivity"); }), "java.lang.NoSuchFieldError");
  EXPECT_EQ(JavaTypeThrownBy([&] { player.CallStatic("quit"); }), "java.lang.NoSuchMethodError");
  auto activity = player.GetStatic<JavaObject>(platform::java::kCurrentActivityField);
  EXPECT_EQ(JavaTypeThrownBy([&] { activity.Call<JavaObject>("getPackageManager"); }), "java.lang.NoSuchMethodError");
  // JNI finds methods by signature: another result type or argument list is another method.
  EXPECT_EQ(JavaTypeThrownBy([&] { activity.Call<std::string>("getResources"); }), "java.lang.NoSuchMethodError");
  EXPECT_EQ(JavaTypeThrownBy([&] { activity.Call<JavaObject>("getResources", 1); }), "java.lang.NoSuchMethodError");
  auto locales = activity.Call<JavaObject>("getResources").Call<JavaObject>("getConfiguration").Call<JavaObject>("getLocales");
  // The list holds a single locale, so index 1 is already past its end.
  EXPECT_EQ(JavaTypeThrownBy([&] { locales.Call<JavaObject>("get", 1); }), "java.lang.IndexOutOfBoundsException");
  EXPECT_EQ(JavaTypeThrownBy([&] { locales.Call<JavaObject>("get", "0"); }), "java.lang.NoSuchMethodError");
  // Android answers null for a system service the device lacks; calling on null fails.
  JavaObject location = activity.Call<JavaObject>("getSystemService", "location");
  EXPECT_TRUE(location.IsNull());
  EXPECT_EQ(JavaTypeThrownBy([&] { location.Call("vibrate", std::vector<int64_t>{0, 40}, -1); }), "java.lang.NullPointerException");
  EXPECT_EQ(JavaTypeThrownBy([&] { activity.Call<JavaObject>("getSystemService", 7); }), "java.lang.NoSuchMethodError");
}

// The desktop stands in a vibrator that logs what a phone's motor would do, and refuses what
// Android refuses; told it has none, it answers null as a phone without one does.
TEST(JavaBridgeDesktopTest, TheStandInVibratorLogsEachVibrationAndRefusesABadPattern) {
  engine::log::StartCapture();
  JavaObject activity = JavaClass(platform::java::kPlayerClass).GetStatic<JavaObject>(platform::java::kCurrentActivityField);
  JavaObject vibrator = activity.Call<JavaObject>("getSystemService", "vibrator");
  ASSERT_FALSE(vibrator.IsNull());
  struct Case {
    std::vector<int64_t> pattern;
    int32_t repeat;
    const char* outcome;  // the line logged, or the Java exception thrown
  };
  // Steps alternate between pause and vibration, starting with a pause, and only vibrations are
  // summed: {10, 40, 20, 60} gives 40 + 60 = 100. A repeat of -1 means once; otherwise it must be
  // an index into the pattern, so 2 is refused for two steps.
  const Case cases[] = {
      {{0, 40}, -1, "I vibrate 40 ms (no vibrator on this desktop)"},
      {{10, 40, 20, 60}, -1, "I vibrate 100 ms (no vibrator on this desktop)"},
      {{0, 40, 100}, 0, "I vibrate 40 ms, repeating from step 0 (no vibrator on this desktop)"},
      {{0, 40}, 2, "java.lang.ArrayIndexOutOfBoundsException"},
      {{0, 40}, -2, "java.lang.ArrayIndexOutOfBoundsException"},
      {{}, -1, "I vibrate 0 ms (no vibrator on this desktop)"},
      {{0, -40}, -1, "java.lang.IllegalArgumentException"},
  };
  for (const Case& c : cases) {
    // Counting lines before the call keeps an earlier case's line from passing as this one's. A
    // refused call logs nothing new, and the exception type becomes the outcome.
    size_t before = engine::log::Captured().size();
    std::string thrown = JavaTypeThrownBy([&] { vibrator.Call("vibrate", c.pattern, c.repeat); });
    auto lines = engine::log::Captured();
    std::string outcome = lines.size() > before ? lines.back() : thrown;
    EXPECT_EQ(outcome, c.outcome) << ::testing::PrintToString(c.pattern) << " repeat " << c.repeat;
  }
  EXPECT_EQ(JavaTypeThrownBy([&] { vibrator.Call("vibrate", int64_t{40}); }), "java.lang.NoSuchMethodError");

  platform::java::desktop::SetHasVibrator(false);
  EXPECT_TRUE(activity.Call<JavaObject>("getSystemService", "vibrator").IsNull());
  // Put back so that later tests in the same process find a vibrator again.
  platform::java::desktop::SetHasVibrator(true);
}

TEST(JavaBridgeDesktopTest, AReleasedProxyCanNoLongerBeUsed) {
  JavaClass player(platform::java::kPlayerClass);
  auto activity = player.GetStatic<JavaObject>(platform::java::kCurrentActivityField);
  JavaObject copy = activity;
  activity.Release();
  EXPECT_TRUE(activity.IsNull());
  EXPECT_FALSE(copy.IsNull());  // a copy holds its own reference
  EXPECT_NO_THROW(copy.Call<JavaObject>("getResources"));
  player.Release();
  // A released class proxy fails as null does, before the field name matters.
  EXPECT_EQ(JavaTypeThrownBy([&] { player.GetStatic<JavaObject>(platform::java::kCurrentActivityField); }), "java.lang.NullPointerException");
}

}  // namespace
