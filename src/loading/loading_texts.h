#pragma once
// The loading screen's own texts, built in because they are needed before any content has been
// downloaded: six texts in each of fourteen languages, and the choice of language from the stored
// "LANG" setting or the device locale.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loading {

// Language key → its six texts, in the order the keys are tried. No key is a prefix of another.
using LangDict = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Positions in each language's list.
inline constexpr int kTitle = 0;
inline constexpr int kHeadphoneHint = 1;  // kept for the table's sake; no element shows it
inline constexpr int kUpdateFailure = 2;
inline constexpr int kFirstTip = 3;
inline constexpr int kTipCount = 3;

inline constexpr const char* kLangSetting = "LANG";
inline constexpr const char* kDefaultLang = "en_";

LangDict BuildLangDict();

// The first key that `code` begins with (case-sensitive), else "en_".
std::string ChooseLang(const LangDict& langDict, const std::string& code);

// Publishes the device locale code in `langCountry` (the game scripts read it as
// Main.lang_country) and returns the key for the stored "LANG" setting, or for the device code
// when nothing is stored.
std::string InitLang(const LangDict& langDict, std::optional<std::string>& langCountry);

// The text at `index` in language `lang`; "lang=<index>" when there is none.
std::string GetStr(const LangDict& langDict, const std::string& lang, int index);

}  // namespace loading
