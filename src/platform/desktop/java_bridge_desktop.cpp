// Desktop Java bridge: there is no Java runtime here, so the bridge answers the two Java call
// chains whose answers the operating system knows as well — the device locale (from the process
// locale) and the default time zone — and stands in a vibrator service that logs what a phone's
// would do; it fails everything else the way a phone fails when a Java class, method or field is
// missing. The host's fallbacks then run exactly as they would there.
#include "platform/desktop/java_bridge_desktop.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/file_read.h"
#include "engine/base/white_space.h"
#include "engine/log.h"
#include "platform/java_bridge.h"

namespace platform::java {

namespace backend {

// The few Java objects the desktop knows, each a node of one of the two answered chains.
struct Ref {
  enum class What { PlayerClass, Activity, Resources, Configuration, LocaleList, Locale, TimeZoneClass, TimeZone, Vibrator };
  What what;
  std::string language, country;  // Locale
  std::string zoneId;             // TimeZone
};

}  // namespace backend

namespace {

using backend::Ref;
using What = Ref::What;

constexpr const char* kTimeZoneClass = "java.util.TimeZone";

bool hasVibrator = true;

[[noreturn]] void NoSuchMethod(const std::string& method) {
  throw JavaException("java.lang.NoSuchMethodError", method);
}

std::shared_ptr<Ref> Make(What what) {
  auto ref = std::make_shared<Ref>();
  ref->what = what;
  return ref;
}

void ExpectKind(Kind wanted, Kind asked, const std::string& member) {
  // JNI looks methods up by signature, so asking for another result type finds no method.
  if (wanted != asked) NoSuchMethod(member + " with that result type");
}

// The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty, as the C library picks the
// message locale.
std::string ProcessLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

bool AllOf(const std::string& s, int (*test)(int)) {
  return std::all_of(s.begin(), s.end(), [test](unsigned char c) { return test(c) != 0; });
}

// "pt_BR.UTF-8", "sr_RS@latin", "ja" → language and country as java.util.Locale reports them
// (language lower case, country upper case). The C locale counts as American English. A name that
// is no locale name fails like a locale the runtime cannot build.
std::shared_ptr<Ref> ProcessLocale() {
  std::string name = ProcessLocaleName();
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") name = "en_US";
  auto sep = name.find_first_of("_-");
  std::string language = name.substr(0, sep);
  std::string country = sep == std::string::npos ? "" : name.substr(sep + 1);
  bool languageOk = language.size() >= 2 && language.size() <= 8 && AllOf(language, isalpha);
  bool countryOk = country.empty() || ((country.size() == 2 && AllOf(country, isalpha)) || (country.size() == 3 && AllOf(country, isdigit)));
  if (!languageOk || !countryOk) throw JavaException("java.util.IllformedLocaleException", "not a locale: " + name);
  std::transform(language.begin(), language.end(), language.begin(), [](unsigned char c) { return std::tolower(c); });
  std::transform(country.begin(), country.end(), country.begin(), [](unsigned char c) { return std::toupper(c); });
  auto ref = Make(What::Locale);
  ref->language = language;
  ref->country = country;
  return ref;
}

// ".../zoneinfo/posix/Europe/Berlin" → "Europe/Berlin"; empty when the path is not below zoneinfo.
std::string ZoneFromPath(const std::string& path) {
  auto at = path.rfind("zoneinfo/");
  if (at == std::string::npos) return "";
  std::string zone = path.substr(at + 9);
  for (const char* variant : {"posix/", "right/"})
    if (zone.starts_with(variant)) zone = zone.substr(std::string(variant).size());
  return zone;
}

// The zone id as the Java runtime on a Linux machine finds it: TZ, /etc/timezone, the target of
// the /etc/localtime link, else UTC.
std::string SystemZoneId() {
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string zone = tz[0] == ':' ? tz + 1 : tz;
    if (zone.starts_with("/")) zone = ZoneFromPath(zone);
    if (!zone.empty()) return zone;
  }
  // The file holds one short line; anything past a few kilobytes is not a zone file.
  if (auto text = engine::ReadWholeFile("/etc/timezone", 4096)) {
    std::string_view zone = engine::text::TrimWhiteSpace(std::string_view(*text).substr(0, text->find('\n')));
    if (!zone.empty()) return std::string(zone);
  }
  char target[4096];
  ssize_t n = readlink("/etc/localtime", target, sizeof target - 1);
  if (n > 0) {
    std::string zone = ZoneFromPath(std::string(target, static_cast<size_t>(n)));
    if (!zone.empty()) return zone;
  }
  return "UTC";
}

// Vibrator.vibrate(long[] pattern, int repeat): the pattern alternates off and on spans in
// milliseconds, starting with off; repeat is the index to loop from, -1 for once. A bad pattern or
// index fails as Android's checks do; a good one is logged as what the motor would do.
void Vibrate(std::span<const Value> args) {
  const auto* pattern = std::get_if<std::vector<int64_t>>(&args[0]);
  const int32_t* repeat = std::get_if<int32_t>(&args[1]);
  if (!pattern || !repeat) NoSuchMethod("Vibrator.vibrate with those argument types");
  if (*repeat < -1 || *repeat >= static_cast<int64_t>(pattern->size()))
    throw JavaException("java.lang.ArrayIndexOutOfBoundsException", "repeat index " + std::to_string(*repeat));
  int64_t on = 0;
  for (size_t i = 0; i < pattern->size(); ++i) {
    if ((*pattern)[i] < 0) throw JavaException("java.lang.IllegalArgumentException", "negative time in the vibration pattern");
    if (i % 2 == 1) on += (*pattern)[i];
  }
  std::string what = "vibrate " + std::to_string(on) + " ms";
  if (*repeat >= 0) what += ", repeating from step " + std::to_string(*repeat);
  engine::log::Info(what + " (no vibrator on this desktop)");
}

std::string MemberName(const Ref& ref, const std::string& member) {
  switch (ref.what) {
    case What::PlayerClass: return std::string(kPlayerClass) + "." + member;
    case What::TimeZoneClass: return std::string(kTimeZoneClass) + "." + member;
    default: return member;
  }
}

}  // namespace

namespace backend {

std::shared_ptr<Ref> FindClass(const std::string& name) {
  if (name == kPlayerClass) return Make(What::PlayerClass);
  if (name == kTimeZoneClass) return Make(What::TimeZoneClass);
  throw JavaException("java.lang.ClassNotFoundException", name);
}

Value GetStatic(const Ref& javaClass, const std::string& field, Kind result) {
  if (javaClass.what == What::PlayerClass && field == kCurrentActivityField) {
    if (result != Kind::Object) throw JavaException("java.lang.NoSuchFieldError", field);
    return JavaObject(Make(What::Activity));
  }
  throw JavaException("java.lang.NoSuchFieldError", MemberName(javaClass, field));
}

Value CallStatic(const Ref& javaClass, const std::string& method, Kind result, std::span<const Value> args) {
  std::string member = MemberName(javaClass, method);
  if (javaClass.what == What::TimeZoneClass && method == "getDefault" && args.empty()) {
    ExpectKind(Kind::Object, result, member);
    auto zone = Make(What::TimeZone);
    zone->zoneId = SystemZoneId();
    return JavaObject(zone);
  }
  NoSuchMethod(member);
}

Value Call(const Ref& object, const std::string& method, Kind result, std::span<const Value> args) {
  auto answer = [&](What on, const char* name, Kind kind, size_t argc) {
    if (object.what != on || method != name || args.size() != argc) return false;
    ExpectKind(kind, result, method);
    return true;
  };
  if (answer(What::Activity, "getResources", Kind::Object, 0)) return JavaObject(Make(What::Resources));
  // Android answers null for a system service the device does not have; the desktop stands in the
  // vibrator only (unless told it has none).
  if (answer(What::Activity, "getSystemService", Kind::Object, 1)) {
    const std::string* service = std::get_if<std::string>(&args[0]);
    if (!service) NoSuchMethod("getSystemService with that argument type");
    return *service == "vibrator" && hasVibrator ? JavaObject(Make(What::Vibrator)) : JavaObject();
  }
  if (answer(What::Vibrator, "vibrate", Kind::Void, 2)) {
    Vibrate(args);
    return {};
  }
  if (answer(What::Resources, "getConfiguration", Kind::Object, 0)) return JavaObject(Make(What::Configuration));
  if (answer(What::Configuration, "getLocales", Kind::Object, 0)) return JavaObject(Make(What::LocaleList));
  if (answer(What::LocaleList, "get", Kind::Object, 1)) {
    const int32_t* index = std::get_if<int32_t>(&args[0]);
    if (!index) NoSuchMethod("LocaleList.get with that argument type");
    // The process has one locale; the list holds it alone.
    if (*index != 0) throw JavaException("java.lang.IndexOutOfBoundsException", "locale " + std::to_string(*index));
    return JavaObject(ProcessLocale());
  }
  if (answer(What::Locale, "getLanguage", Kind::String, 0)) return object.language;
  if (answer(What::Locale, "getCountry", Kind::String, 0)) return object.country;
  if (answer(What::TimeZone, "getID", Kind::String, 0)) return object.zoneId;
  NoSuchMethod(method);
}

}  // namespace backend

namespace desktop {
void SetHasVibrator(bool on) { hasVibrator = on; }
}  // namespace desktop

}  // namespace platform::java
