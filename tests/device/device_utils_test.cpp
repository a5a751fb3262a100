/*
 * Checks the country code, the time zone name and the activity lookup as the desktop answers them.
 * The first two are driven by the environment of the test process: a case sets the variables, and
 * the query has to read them afresh, since many cases run in one process. The activity test sets
 * nothing up and takes the desktop's defaults.
 */
#include "device/device_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "device/android_utils.h"

namespace {

struct LocaleEnv {
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
};

void SetLocaleEnv(const LocaleEnv& env) {
  // A null value removes the variable, while an empty one stays set to nothing. The 1 makes setenv
  // overwrite what the case before left.
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  set("LC_ALL", env.lcAll);
  set("LC_MESSAGES", env.lcMessages);
  set("LANG", env.lang);
}

TEST(DeviceUtilsTest, CountryCodeFromTheProcessLocale) {
  struct Case {
    LocaleEnv env;
    const char* code;
  };
  // Charset and @modifier are cut and the rest is lower-cased, so sr_RS@latin gives sr_rs. Chinese
  // keeps its country only for CN; TW, HK, SG and no country become zh_xx.
  const Case cases[] = {
      {{nullptr, nullptr, "de_DE.UTF-8"}, "de_de"},
      {{nullptr, nullptr, "pt_BR"}, "pt_br"},
      {{nullptr, nullptr, "ja"}, "ja_"},  // no country
      {{nullptr, nullptr, "zh_TW.UTF-8"}, "zh_xx"},
      {{nullptr, nullptr, "zh_HK"}, "zh_xx"},
      {{nullptr, nullptr, "zh_SG"}, "zh_xx"},
      {{nullptr, nullptr, "zh"}, "zh_xx"},
      {{nullptr, nullptr, "zh_CN.UTF-8"}, "zh_cn"},
      {{nullptr, nullptr, "tr_TR"}, "tr_tr"},
      {{nullptr, nullptr, "sr_RS@latin"}, "sr_rs"},
      {{nullptr, nullptr, "es_419"}, "es_419"},
      {{"fr_FR.UTF-8", "it_IT", "de_DE"}, "fr_fr"},  // LC_ALL wins
      {{"", "it_IT", "de_DE"}, "it_it"},             // an empty variable counts as unset
      {{nullptr, nullptr, "C.UTF-8"}, "en_us"},
      {{nullptr, nullptr, nullptr}, "en_us"},
      {{nullptr, nullptr, "no locale!"}, "en_us"},   // the query fails: the fallback
      {{nullptr, nullptr, "x"}, "en_us"},
  };
  for (const Case& c : cases) {
    SetLocaleEnv(c.env);
    EXPECT_EQ(DeviceUtils::GetCountryCode(), c.code) << (c.env.lang ? c.env.lang : "(no LANG)");
  }
}

TEST(DeviceUtilsTest, TimezoneNameFromTheSystem) {
  setenv("TZ", "America/Sao_Paulo", 1);
  EXPECT_EQ(DeviceUtils::GetTimezoneName(), "America/Sao_Paulo");
  unsetenv("TZ");
  // With TZ unset the answer depends on the machine, so only its presence is checked.
  EXPECT_FALSE(DeviceUtils::GetTimezoneName().empty());
}

TEST(AndroidUtilsTest, TheActivityIsLookedUpOnceAndHandsOutTheDesktopVibrator) {
  auto activity = AndroidUtils::currentActivity();
  ASSERT_FALSE(activity.IsNull());
  EXPECT_FALSE(activity.Call<platform::java::JavaObject>("getSystemService", "vibrator").IsNull());
}

}  // namespace
