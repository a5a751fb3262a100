#include "boot/package_file_data.h"

#include <cstdio>
#include <memory>

#include "platform/http.h"
#include "res/res_manager.h"

std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      url += escape;
    }
  }
  return url;
}

PackageFileData::PackageFileData(const std::string& path) : packageFilePath(ResManager::GetStreamingPath(path)) {}

engine::Routine PackageFileData::Get() {
  auto request = platform::http::Get(FileUrl(packageFilePath), 15);
  while (!request->isDone()) co_await engine::NextFrame{};
  using platform::http::Result;
  if (request->result() == Result::ConnectionError || request->result() == Result::ProtocolError) co_return;
  std::string body = request->text();
  // Editors like to start UTF-8 files with a byte-order mark; it is not part of the text.
  if (body.starts_with("\xEF\xBB\xBF")) body.erase(0, 3);
  // An empty file still sets text, to an empty string, which callers can tell apart from the null
  // of a failed read.
  text = std::move(body);
}
