// Stage 0: the server list and the bundles shipped in the package, from "http.dat".
#include "boot/main.h"
#include "boot/package_file_data.h"
#include "res/res_manager.h"

namespace {
bool IsServerLine(const std::string& line) { return line.starts_with("https://") || line.starts_with("http://"); }

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\v\f";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

void Main::StartDownloadQueue() { ResManager::Init(); }

void Main::ParseServerList(const std::string& text, std::vector<std::string>& urls, std::vector<std::string>& files) {
  std::string body = Trim(text);
  for (size_t at = 0; (at = body.find("\r\n", at)) != std::string::npos;) body.replace(at, 2, "\n");
  files.clear();
  for (size_t start = 0;;) {
    size_t end = body.find('\n', start);
    files.push_back(body.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (files.empty() || files.front().empty()) return;
  if (!IsServerLine(files.front())) files.erase(files.begin());
  for (size_t i = 0; i < files.size();) {
    if (IsServerLine(files[i])) {
      urls.push_back(files[i]);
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
  if (!httpUrlList.empty()) {
    httpUrl = httpUrlList.front();
    hasHttpUrl = true;
  }
}
