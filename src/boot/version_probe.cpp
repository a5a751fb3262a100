// Stage 1: ask every server at once for the content version of this app version.
#include <chrono>
#include <random>

#include "boot/main.h"
#include "boot/package_file_data.h"
#include "boot/text_lines.h"
#include "device/common_util.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/base/paths.h"
#include "engine/time.h"
#include "loading/loading.h"
#include "platform/signing.h"
#include "res/res_manager.h"

namespace analytics = platform::analytics;
using platform::http::Result;

namespace {

// DataProcessingError is not counted here, so such a request still reaches TakeVersionAnswer,
// which logs and rejects it.
bool Failed(const platform::http::Request& r) { return r.result() == Result::ConnectionError || r.result() == Result::ProtocolError; }

// "http://a: Could not connect; http://b: 404": why each server of a round gave no answer.
// Why a server gave no answer (refused, a certificate not trusted, ...) is what the log reader needs.
void AddFailure(std::string& failures, const platform::http::Request& r) {
  if (!failures.empty()) failures += "; ";
  failures += r.url().substr(0, r.url().find("/rs_")) + ": " + (r.error().empty() ? platform::http::ResultName(r.result()) : r.error());
}

}  // namespace

std::string Main::NewRequestId() {
  static std::random_device device;
  uint8_t bytes[16];
  for (int i = 0; i < 16; i += 4) {
    const uint32_t word = device();
    for (int k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  return platform::signing::ToHex(bytes);
}

// Whole seconds of the wall clock, fractions cut off, so differences between two calls are exact
// only to within a second.
int64_t Main::GetCurrentTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(engine::WallClock::NowUtc().time_since_epoch()).count();
}

std::string Main::HostLabel(const std::string& baseUrl) {
  size_t slashes = baseUrl.find("//");
  size_t from = slashes == std::string::npos ? 0 : slashes + 2;
  size_t dot = baseUrl.find('.', from);
  if (dot != std::string::npos) return baseUrl.substr(from, dot - from);
  // Without a slash, find returns npos and the count stays huge; substr clamps it to the end of
  // the text.
  std::string host = baseUrl.substr(from, baseUrl.find('/', from) - from);
  return host.substr(0, host.find(':'));
}

bool Main::IsSafeVersion(const std::string& v) {
  // It becomes part of one file name ("res/manifest_<version>.dat") and of the manifest's URL: an
  // empty or endless line, or one with any other character, is no version a server meant to send.
  if (v.empty() || v.size() > kLongestVersion || v.find("..") != std::string::npos) return false;
  for (char c : v) {
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letterOrDigit && c != '.' && c != '-' && c != '_' && c != '+') return false;
  }
  return engine::paths::IsSafeRelativePath(ResManager::ManifestPath(v));
}

// Starts one request per listed server without waiting. The "/rs_" marker after the base URL
// matters later: TakeVersionAnswer cuts the URL there to recover the server.
std::vector<std::shared_ptr<platform::http::Request>> Main::SendVersionRequest() {
  std::vector<std::shared_ptr<platform::http::Request>> requests;
  for (const std::string& base : httpUrlList) {
    std::string url = base + "/rs_" + NewRequestId() + "_re/" + engine::Application::version() + ".dat";
    // No time limit of its own: the probe's clock decides when to give up.
    platform::http::GetOptions options;
    options.stallSeconds = 24 * 3600;
    options.maxBodyBytes = kLargestVersionAnswerBytes;
    requests.push_back(platform::http::Get(url, options));
  }
  return requests;
}

// The first line is the version, the optional second the server name; a lone "1.2.3" gives server
// "cs". The lines are not trimmed, so a space around the version rejects the answer.
std::optional<Main::VersionAnswer> Main::ParseVersionAnswer(const std::string& text) {
  std::vector<std::string> lines = SplitTextLines(text);
  if (lines.empty() || !IsSafeVersion(lines[0])) return std::nullopt;
  return VersionAnswer{lines[0], lines.size() >= 2 ? lines[1] : "cs"};
}

// Unlike a server's answer, the whole text must be the version once the white space at its ends is
// removed; a second line makes it invalid.
std::optional<std::string> Main::ParsePackageVersion(const std::string& text) {
  std::string inside = TrimWhiteSpace(text);
  if (!IsSafeVersion(inside)) return std::nullopt;
  return inside;
}

// Checks a finished request and, if its answer is valid, takes over version, base URL and server
// name together. A rejected answer changes none of them, so the caller can go on with the next
// request.
bool Main::TakeVersionAnswer(const platform::http::Request& request) {
  if (request.result() == Result::DataProcessingError) {
    engine::log::Warning("Ignoring a version answer that could not be taken from " + request.url() + ": " + request.error());
    return false;
  }
  std::optional<VersionAnswer> answer = ParseVersionAnswer(request.text());
  if (!answer) {
    engine::log::Warning("Ignoring a version answer that is not a plain version text from " + request.url());
    return false;
  }
  version = answer->version;
  // Tells DownloadVersionFile that the version now comes from a server, which ends its waiting and
  // its retries.
  versionInside = false;
  httpUrl = request.url().substr(0, request.url().find("/rs_"));
  hasHttpUrl = true;
  server = answer->server;
  analytics::NewDesignEvent("LoadVersion:Success:" + engine::Application::version() + ":" + HostLabel(httpUrl));
  return true;
}

engine::Routine Main::DownloadVersionFile() {
  const std::string appVersion = engine::Application::version();
  analytics::NewDesignEvent("LoadVersion:Start:" + appVersion);

  PackageFileData packageVersion("manifest_version.dat");
  co_await packageVersion.Get();
  if (!packageVersion.text) {
    Fail("The package has no readable \"manifest_version.dat\"; the content version is unknown");
    co_return;
  }
  const std::optional<std::string> inside = ParsePackageVersion(*packageVersion.text);
  if (!inside) {
    Fail("The package's \"manifest_version.dat\" does not hold a plain version text");
    co_return;
  }
  version = *inside;
  versionInside = true;
  server = "cs";

  const bool isDev = !CommonUtil::IsReleaseApk();
  const int32_t timeout = isDev ? 2147483647 : 3;
  int64_t startTime = GetCurrentTime();
  auto versionRequestList = SendVersionRequest();
  co_await engine::NextFrame{};
  // An offline start says once why the servers gave no version, not again on every retry.
  bool failureLogged = false;
  std::string failures;

  for (;;) {
    for (size_t i = 0; i < versionRequestList.size();) {
      auto request = versionRequestList[i];
      if (!request->isDone()) {
        ++i;
        continue;
      }
      versionRequestList.erase(versionRequestList.begin() + static_cast<std::ptrdiff_t>(i));
      if (Failed(*request)) {
        AddFailure(failures, *request);
        continue;
      }
      if (TakeVersionAnswer(*request)) break;
    }
    if (versionRequestList.empty() && versionInside && !failures.empty() && !failureLogged) {
      failureLogged = true;
      engine::log::Warning("The version probe got no version from any server (" + failures + "); " +
                           (isDev ? "waiting for a retry" : "using the package's version " + version));
    }
    if (!versionRequestList.empty() && versionInside) {
      if (GetCurrentTime() - startTime <= timeout) {
        co_await engine::NextFrame{};
        continue;
      }
      // The system's own text, kept in Chinese: log readers and tests match it as it stands.
      engine::log::Warning("加载manifest_version文件超时，放弃加载，使用包里的版本");
      analytics::NewDesignEvent("LoadVersion:DownLoadFail:" + appVersion);
    }
    if (!(isDev && versionInside)) {
      // Nothing reads the losing servers' answers; do not keep their connections open.
      for (auto& pending : versionRequestList) pending->Abort();
      co_return;
    }
    co_await WaitBeforeRetry();
    startTime = GetCurrentTime();
    failures.clear();
    versionRequestList = SendVersionRequest();
    co_await engine::NextFrame{};
  }
}
