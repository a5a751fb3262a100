/*
 * Pins the table of loading texts and the choice of its language key. The table tests build a
 * fresh dictionary with BuildLangDict and check its order, line breaks, no-break spaces and sample
 * bytes, and what GetStr returns when there is no text. The language test drives InitLang through
 * the LANG environment variable and the stored setting; both outlast a row, so each row sets or
 * clears them before the call.
 */
#include "loading/loading_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "engine/settings.h"
#include "support/engine_fixture.h"

namespace {

// The character is the two bytes C2 A0. Resuming at + 1 lands on A0, where no match can begin, so
// each one is counted once.
int CountNoBreakSpaces(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("\u00A0"); at != std::string::npos; at = text.find("\u00A0", at + 1)) ++n;
  return n;
}

TEST(LoadingTextsTest, FourteenLanguagesOfSixTextsInOrder) {
  loading::LangDict dict = loading::BuildLangDict();
  const std::vector<std::string> keys{"en_", "zh_cn", "zh_xx", "ja_", "ko_", "pt_", "es_", "it_", "fr_", "de_", "ru_", "fil_", "id_", "ms_"};
  ASSERT_EQ(dict.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(dict[i].first, keys[i]);
    EXPECT_EQ(dict[i].second.size(), 6u) << keys[i];
    for (size_t j = 0; j < keys.size(); ++j) {
      if (i != j) {
        // A key is chosen because it begins the locale, as "de_" begins "de_de"; a key beginning
        // another key would let two of them fit one locale.
        EXPECT_FALSE(keys[j].starts_with(keys[i])) << keys[i] << " is a prefix of " << keys[j];
      }
    }
  }
  // Every failure message has two lines; no other text has a line break.
  for (const auto& [key, texts] : dict)
    for (size_t i = 0; i < texts.size(); ++i)
      EXPECT_EQ(std::count(texts[i].begin(), texts[i].end(), '\n'), i == loading::kUpdateFailure ? 1 : 0) << key << i;
}

TEST(LoadingTextsTest, NoBreakSpacesSurviveWhereTheTranslationsPutThem) {
  const std::map<std::pair<std::string, int>, int> expected{
      {{"it_", 2}, 6}, {{"fr_", 3}, 1}, {{"fr_", 4}, 1}, {{"fil_", 2}, 9},
      {{"id_", 1}, 1}, {{"id_", 2}, 9}, {{"ms_", 1}, 1}, {{"ms_", 2}, 10},
  };
  int total = 0;
  for (const auto& [key, texts] : loading::BuildLangDict())
    for (int i = 0; i < 6; ++i) {
      auto it = expected.find({key, i});
      int n = CountNoBreakSpaces(texts[static_cast<size_t>(i)]);
      // A pair missing from the map means that text must have none.
      EXPECT_EQ(n, it == expected.end() ? 0 : it->second) << key << i;
      total += n;
    }
  // 6 + 1 + 1 + 9 + 1 + 9 + 1 + 10 = 38. The loop visits only languages the table has, so one that
  // is missing would pass the checks above and is noticed here.
  EXPECT_EQ(total, 38);
}

TEST(LoadingTextsTest, SampleTextsByteForByte) {
  loading::LangDict dict = loading::BuildLangDict();
  auto str = [&](const std::string& lang, int i) { return loading::GetStr(dict, lang, i); };
  EXPECT_EQ(str("en_", 0), "Loading");
  EXPECT_EQ(str("en_", 2), "Failed to obtain the latest version\nPlease check your network status and try again");
  EXPECT_EQ(str("zh_xx", 2), "\xE7\x8D\xB2\xE5\x8F\x96\xE6\x9C\x80\xE6\x96\xB0\xE7\x89\x88\xE6\x9C\xAC\xE5\xA4\xB1\xE6\x95\x97\n"
                             "\xE8\xAB\x8B\xE6\xAA\xA2\xE6\x9F\xA5\xE7\xB6\xB2\xE8\xB7\xAF\xE7\x8B\x80\xE6\x85\x8B\xE7\x84\xB6\xE5\x90\x8E\xE9\x87\x8D\xE8\xA9\xA6");
  // The literal is split because D is a hex digit: unsplit, \xA0D would be read as one escape.
  EXPECT_EQ(str("ms_", 1), "Fon Kepala\xC2\xA0" "Disyorkan");
  EXPECT_EQ(str("fr_", 3), "Astuces\xC2\xA0: Le sablier peut faire tomber tous les conteneurs \xC3\xA0 l'infini");
  EXPECT_EQ(str("id_", 5), "Tips : Gunting dapat membagi suatu benda menjadi dua");
  EXPECT_EQ(str("ja_", 5), "\xE3\x83\x92\xE3\x83\xB3\xE3\x83\x88: \xE3\x83\x8F\xE3\x82\xB5\xE3\x83\x9F\xE3\x82\x92\xE4\xBD\xBF\xE3\x81\x86\xE3\x81\xA8"
                           "\xE3\x82\xA2\xE3\x82\xA4\xE3\x83\x86\xE3\x83\xA0\xE3\x82\x92 2 \xE3\x81\xA4\xE3\x81\xAB\xE5\x88\x86\xE3\x81\x91\xE3\x82\x8B"
                           "\xE3\x81\x93\xE3\x81\xA8\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x99");
}

TEST(LoadingTextsTest, AnIndexWithoutTextGivesItsNumber) {
  loading::LangDict dict = loading::BuildLangDict();
  // With six texts per language 5 is the last valid index and 6 the first without a text. The
  // result carries the index, not the language.
  EXPECT_EQ(loading::GetStr(dict, "de_", 6), "lang=6");
  EXPECT_EQ(loading::GetStr(dict, "de_", 7), "lang=7");
  EXPECT_EQ(loading::GetStr(dict, "de_", -1), "lang=-1");
  EXPECT_EQ(loading::GetStr(dict, "xx_", 0), "lang=0");  // a key the table lacks
}

class LanguageChoiceTest : public test::EngineTest {};

TEST_F(LanguageChoiceTest, StoredSettingThenDeviceLocaleThenEnglish) {
  struct Case {
    const char* deviceLocale;  // LANG
    const char* stored;        // "LANG" setting, null: none
    const char* langCountry;
    const char* lang;
  };
  // With "de_DE" on the device and "fr_ca" stored, langCountry is still the device's "de_de" while
  // the key becomes "fr_": the setting overrides only the key. "tr_tr" begins with no key of the
  // table and so ends at "en_".
  const Case cases[] = {
      {"de_DE.UTF-8", nullptr, "de_de", "de_"},
      {"pt_BR", nullptr, "pt_br", "pt_"},
      {"ja", nullptr, "ja_", "ja_"},
      {"zh_TW", nullptr, "zh_xx", "zh_xx"},
      {"zh_CN", nullptr, "zh_cn", "zh_cn"},
      {"fil_PH", nullptr, "fil_ph", "fil_"},
      {"tr_TR", nullptr, "tr_tr", "en_"},
      {"not a locale", nullptr, "en_us", "en_"},
      {"de_DE", "fr_ca", "de_de", "fr_"},
      {"de_DE", "EN_US", "de_de", "en_"},  // the prefix test is case-sensitive
      {"ko_KR", "", "ko_kr", "en_"},       // a stored empty value still counts as stored
  };
  loading::LangDict dict = loading::BuildLangDict();
  // LC_ALL and LC_MESSAGES outrank LANG in the usual locale lookup, so either one left set could
  // hide the row's device locale.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    setenv("LANG", c.deviceLocale, 1);
    if (c.stored)
      engine::Settings::SetString(loading::kLangSetting, c.stored);
    else
      engine::Settings::DeleteKey(loading::kLangSetting);
    // Declared per row, so the value checked below can only come from this call.
    std::optional<std::string> langCountry;
    EXPECT_EQ(loading::InitLang(dict, langCountry), c.lang) << c.deviceLocale << " / " << (c.stored ? c.stored : "-");
    EXPECT_EQ(langCountry, c.langCountry);
  }
  EXPECT_EQ(engine::Settings::GetString(loading::kLangSetting), "");  // read, never written
}

}  // namespace
