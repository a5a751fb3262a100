// The player leaves the libraries that bring many others (the picture and font codecs, libcurl with
// its TLS) to be opened when first called: none of them may be bound by the loader at launch.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The libraries the executable names for the dynamic loader (its NEEDED entries).
std::string NeededLibraries(const std::string& binary) {
  std::string text;
  FILE* pipe = popen(("objdump -p '" + binary + "'").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  pclose(pipe);
  std::string needed;
  for (size_t at = text.find("NEEDED"); at != std::string::npos; at = text.find("NEEDED", at + 1))
    needed += text.substr(at, text.find('\n', at) - at) + "\n";
  return needed;
}

}  // namespace

TEST(CodecsOnFirstUse, ThePlayerBindsNoCodecOrTransferLibraryAtLaunch) {
  const std::string needed = NeededLibraries(GAMEHOST_BINARY);
  ASSERT_NE(needed.find("libSDL2-2.0"), std::string::npos) << "objdump found no NEEDED entries:\n" << needed;
  for (const char* library : {"libSDL2_image", "libSDL2_ttf", "libcurl"})
    EXPECT_EQ(needed.find(library), std::string::npos) << library << " is linked:\n" << needed;
}
