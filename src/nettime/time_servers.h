#pragma once
// The time servers the network clock asks, in the order it tries them. This is the one place that
// names them; `gamehost run --time-servers` replaces them (tests and demos point it at a local
// responder, so nothing leaves the machine).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TimeServer {
  std::string host;
  uint16_t port = 123;
  bool operator==(const TimeServer&) const = default;
};

// Two public NTP services.
std::vector<TimeServer> DefaultTimeServers();

// "HOST[:PORT],HOST[:PORT],...": a host name, a dotted IPv4 address or an IPv6 address in brackets
// ("[::1]:1234"); a bare IPv6 address takes the default port. Nothing (and the reason in `error`)
// when any entry is malformed.
std::optional<std::vector<TimeServer>> ParseTimeServers(const std::string& text, std::string& error);
