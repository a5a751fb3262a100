// "http.dat" from the package: server base URLs and the bundles shipped in the package.
#include "boot/main.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> urls, files;
  Main::ParseServerList(fuzz::AsText(data, size), urls, files);
  for (const std::string& url : urls) Main::HostLabel(url);
  return 0;
}
