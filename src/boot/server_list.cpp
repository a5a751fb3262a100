// Stage 0: the server list and the bundles shipped in the package, from "http.dat".
#include "boot/main.h"
#include "boot/package_file_data.h"
#include "boot/text_lines.h"
#include "engine/application.h"
#include "engine/log.h"
#include "platform/files.h"
#include "platform/http.h"
#include "res/res_manager.h"

namespace {
// The package's own certificate authorities (PEM), used instead of the system's.
constexpr const char* kTrustedAuthoritiesFile = "ca.pem";
bool IsServerLine(const std::string& line) { return line.starts_with("https://") || line.starts_with("http://"); }
}  // namespace

void Main::StartDownloadQueue() { ResManager::Init(); }

void Main::ParseServerList(const std::string& text, std::vector<std::string>& urls, std::vector<std::string>& files) {
  files = SplitTextLines(TrimWhiteSpace(text));
  if (files.empty() || files.front().empty()) return;
  if (!IsServerLine(files.front())) files.erase(files.begin());
  for (size_t i = 0; i < files.size();) {
    if (IsServerLine(files[i])) {
      urls.push_back(files[i]);
      // The next line moves into index i, so i must not advance here.
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

engine::Routine Main::InitHttp() {
  PackageFileData file("http.dat");
  co_await file.Get();
  if (!file.text) co_return;  // no server list: the direct start
  ParseServerList(*file.text, httpUrlList, packageFileList);
  // A package that ships the authorities of its servers trusts those only, not the system's store.
  const std::string authorities = engine::Application::packageFolder() + "/" + kTrustedAuthoritiesFile;
  if (platform::files::Exists(authorities)) {
    platform::http::TrustOnlyAuthoritiesIn(authorities);
    engine::log::Info("HTTPS trusts only the certificate authorities in " + authorities);
  }
  if (!httpUrlList.empty()) {
    httpUrl = httpUrlList.front();
    hasHttpUrl = true;
  }
}
