/*
 * Splits a server list at its commas and turns each piece into a host and a port. ParseEntry
 * decides where the host ends, and ParsePort checks the number. The first malformed entry ends the
 * parse with its reason, so a caller gets the complete list or none.
 */
#include "nettime/time_servers.h"

#include <charconv>

namespace {

constexpr uint16_t kNtpPort = 123;

// The number must fill the whole text: "123x", "+123" and " 123" fail, as does 70000. The port is
// written only on success, so a failure leaves the default in place.
bool ParsePort(const std::string& text, uint16_t& port) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

std::optional<TimeServer> ParseEntry(const std::string& entry, std::string& error) {
  TimeServer server{"", kNtpPort};
  // Empty means that no port was given and the default stays. A colon with nothing after it
  // therefore stores "-", which ParsePort rejects.
  std::string port;
  if (!entry.empty() && entry.front() == '[') {
    size_t close = entry.find(']');
    if (close == std::string::npos) {
      error = "\"" + entry + "\": no closing ] after the IPv6 address";
      return std::nullopt;
    }
    server.host = entry.substr(1, close - 1);
    std::string rest = entry.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') {
        error = "\"" + entry + "\": only :PORT may follow the ]";
        return std::nullopt;
      }
      port = rest.substr(1);
      if (port.empty()) port = "-";  // "[::1]:" names no port
    }
  } else if (size_t colon = entry.find(':'); colon != std::string::npos && entry.find(':', colon + 1) == std::string::npos) {
    // Exactly one colon separates host and port. "::1" has more than one, so it is taken whole as
    // the host below.
    server.host = entry.substr(0, colon);
    port = entry.substr(colon + 1);
    if (port.empty()) port = "-";
  } else {
    server.host = entry;  // a name, an IPv4 address, or an IPv6 address without brackets
  }
  // Catches "[]", ":123" and the empty entry that a doubled or trailing comma leaves.
  if (server.host.empty()) {
    error = "\"" + entry + "\": no host";
    return std::nullopt;
  }
  if (!port.empty() && !ParsePort(port, server.port)) {
    error = "\"" + entry + "\": the port must be a number from 1 to 65535";
    return std::nullopt;
  }
  return server;
}

}  // namespace

std::vector<TimeServer> DefaultTimeServers() { return {{"0.pool.ntp.org", kNtpPort}, {"1.pool.ntp.org", kNtpPort}}; }

// Empty text counts as one empty entry and fails, so a successful result holds at least one
// server.
std::optional<std::vector<TimeServer>> ParseTimeServers(const std::string& text, std::string& error) {
  std::vector<TimeServer> servers;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    auto server = ParseEntry(entry, error);
    if (!server) return std::nullopt;
    servers.push_back(std::move(*server));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return servers;
}
