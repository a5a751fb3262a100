/*
 * Checks three text rules of the boot controller without booting it: how the server list splits
 * into addresses and file names, how a label is taken from an address, and which version texts are
 * accepted. The tests call static functions of Main and compare the results, with no scene or
 * server involved.
 */
#include <gtest/gtest.h>

#include "boot/main.h"

namespace {

struct ServerListCase {
  const char* name;
  std::string text;
  std::vector<std::string> urls, files;
  // gtest finds this by argument-dependent lookup and prints the case name in failures instead of
  // raw bytes.
  friend void PrintTo(const ServerListCase& c, std::ostream* os) { *os << c.name; }
};

class ServerList : public ::testing::TestWithParam<ServerListCase> {};

TEST_P(ServerList, Parses) {
  const auto& c = GetParam();
  std::vector<std::string> urls, files;
  Main::ParseServerList(c.text, urls, files);
  EXPECT_EQ(urls, c.urls);
  EXPECT_EQ(files, c.files);
}

// The text is trimmed at both ends and split at LF or CR LF. A first line that is no address is
// dropped as a header, even if it looks like a file name, yet an empty text still gives one empty
// name. Inner empty lines stay: "x.ab", "", "y.ab".
INSTANTIATE_TEST_SUITE_P(
    HttpDat, ServerList,
    ::testing::Values(
        ServerListCase{"HeaderLineDropped", "servers v2\nhttps://a.example.com\nbase.ab\nhttp://b.example.com\n", {"https://a.example.com", "http://b.example.com"}, {"base.ab"}},
        ServerListCase{"FirstLineIsAServer", "https://a.example.com\nui.ab", {"https://a.example.com"}, {"ui.ab"}},
        ServerListCase{"OnlyFileNamesDropsTheFirst", "first.ab\nsecond.ab", {}, {"second.ab"}},
        ServerListCase{"CrLfAndOuterWhiteSpace", "  \r\nhttp://a.example.com\r\nx.ab\r\n\r\ny.ab \r\n", {"http://a.example.com"}, {"x.ab", "", "y.ab"}},
        ServerListCase{"UnicodeWhiteSpaceAtTheEnds", "\u3000\u00A0https://a.example.com\nui.ab\u00A0\u2003", {"https://a.example.com"}, {"ui.ab"}},
        ServerListCase{"Empty", "", {}, {""}},
        ServerListCase{"LoneCrIsNoBreak", "http://a.example.com\rb.ab", {"http://a.example.com\rb.ab"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VersionProbe, HostLabelIsTheFirstLabelOrTheWholeHost) {
  EXPECT_EQ(Main::HostLabel("https://cdn1.example.com"), "cdn1");
  EXPECT_EQ(Main::HostLabel("http://127.0.0.1:8080"), "127");
  EXPECT_EQ(Main::HostLabel("http://localhost:8080"), "localhost");
  EXPECT_EQ(Main::HostLabel("http://localhost/content"), "localhost");
}

TEST(VersionProbe, OnlyPlainVersionTextsAreTaken) {
  // 64 characters are the longest text accepted, 65 the shortest refused for its length.
  for (const std::string& good : std::vector<std::string>{"1.0.3", "v2-beta_7", "1.0+build.5", std::string(64, '9')}) EXPECT_TRUE(Main::IsSafeVersion(good)) << good;
  for (const std::string& bad : std::vector<std::string>{"", "../x", "a/b", "a\\b", "1..2", "1.0\r", "x\ty", "2024 12", "1%2f", "\u00e9", std::string(65, '9')})
    EXPECT_FALSE(Main::IsSafeVersion(bad)) << bad;
  // The explicit length keeps the NUL in the string; built from the literal alone it would be just
  // "1".
  EXPECT_FALSE(Main::IsSafeVersion(std::string("1\0", 2)));
}

}  // namespace
