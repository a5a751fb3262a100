#pragma once
// Bundles named by their content: "ui/ui.ab" is published as "ui/ui.<16 hex>.ab", the first 16
// hex digits of its archive's SHA-256. A changed bundle is then a new file, and a device can tell
// the bytes it got from the ones that were published under that name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace res_content {

inline constexpr size_t kNameHashDigits = 16;

// The first kNameHashDigits lower-case hex digits of the SHA-256 of `bytes`.
std::string HashDigits(std::span<const uint8_t> bytes);
// "name.ab" named by the content `bytes`: "name.<16 hex>.ab".
std::string ContentFileName(std::string_view name, std::span<const uint8_t> bytes);
// The digits a file name (or a URL, whose last path segment is taken) carries: the 16 lower-case
// hex digits between the last two dots of "<stem>.<16 hex>.ab"; nothing for any other name.
std::optional<std::string> NamedHash(std::string_view name);
// Why `bytes` are not the bundle `name` promises, both hashes named; empty when they hash to the
// name's digits or the name carries none.
std::string NamedHashFault(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace res_content
