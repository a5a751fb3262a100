/*
 * Writes a bundle's content hash into its file name and reads it back: NamedHashFault hashes the
 * received bytes and compares them with the digits NamedHash finds in the name.
 */
#include "res/content_name.h"

#include "platform/signing.h"

namespace res_content {

namespace {

bool IsLowerHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A URL's path without query or fragment, or the name as it is.
std::string_view PathOf(std::string_view name) {
  // Cut before the search for the last slash, since a query may hold slashes too; with neither
  // mark, npos keeps the whole name.
  return name.substr(0, name.find_first_of("?#"));
}

}  // namespace

std::string HashDigits(std::span<const uint8_t> bytes) {
  // An empty ToHex result, as the signing stub gives, stays empty here, so NamedHashFault then
  // rejects any name that carries digits.
  return platform::signing::ToHex(platform::signing::Sha256(bytes)).substr(0, kNameHashDigits);
}

std::string ContentFileName(std::string_view name, std::span<const uint8_t> bytes) {
  std::string_view stem = name.ends_with(".ab") ? name.substr(0, name.size() - 3) : name;
  return std::string(stem) + "." + HashDigits(bytes) + ".ab";
}

std::optional<std::string> NamedHash(std::string_view name) {
  std::string_view path = PathOf(name);
  const size_t slash = path.rfind('/');
  std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  constexpr std::string_view suffix = ".ab";
  // At least one character of stem, a dot, the digits, the suffix.
  if (!file.ends_with(suffix) || file.size() < 2 + kNameHashDigits + suffix.size()) return std::nullopt;
  // For "ui.0123456789abcdef.ab", 22 characters, the digits start at 22 - 3 - 16 = 3 and the dot
  // is at 2; the size check above keeps both from underflowing.
  std::string_view digits = file.substr(file.size() - suffix.size() - kNameHashDigits, kNameHashDigits);
  if (file[file.size() - suffix.size() - kNameHashDigits - 1] != '.' || !IsLowerHex(digits)) return std::nullopt;
  return std::string(digits);
}

std::string NamedHashFault(std::string_view name, std::span<const uint8_t> bytes) {
  std::optional<std::string> expected = NamedHash(name);
  if (!expected) return "";
  std::string actual = HashDigits(bytes);
  if (actual == *expected) return "";
  return "the body's SHA-256 begins " + actual + " where its name says " + *expected;
}

}  // namespace res_content
