/*
 * Checks the built-in list of time servers and the parser that turns comma-separated text into
 * host and port pairs. Accepted texts are compared with the full expected list, and malformed ones
 * must fail and fill the error string.
 */
#include "nettime/time_servers.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeServers, DefaultsAreTwoPublicServicesOnThePortOfNtp) {
  auto servers = DefaultTimeServers();
  ASSERT_EQ(servers.size(), 2u);
  for (auto& server : servers) EXPECT_EQ(server.port, 123);
}

struct Good {
  const char* text;
  std::vector<TimeServer> servers;
};

TEST(TimeServers, ParsesHostsPortsAndBracketedIPv6) {
  // An entry without a port gets 123. A bare "::1" is one host, while "[::1]:5000" needs its
  // brackets to mark where the address ends.
  const Good cases[] = {
      {"127.0.0.1:5000,127.0.0.1:5001", {{"127.0.0.1", 5000}, {"127.0.0.1", 5001}}},
      {"time.example.org,other.example.org:124", {{"time.example.org", 123}, {"other.example.org", 124}}},
      {"[::1]:5000,[::1]", {{"::1", 5000}, {"::1", 123}}},
      {"::1", {{"::1", 123}}},
      {"localhost:65535", {{"localhost", 65535}}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto parsed = ParseTimeServers(c.text, error);
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(*parsed, c.servers) << c.text;
  }
}

TEST(TimeServers, RefusesMalformedEntriesWithAReason) {
  for (const char* text : {"", "a,", ",b", "host:", "host:0", "host:65536", "host:12x", ":123", "[::1", "[::1]x", "[]:123", "[::1]:"}) {
    std::string error;
    EXPECT_FALSE(ParseTimeServers(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
