/*
 * Keeps names below a root folder by looking only at their text; joining and splitting both put
 * the relative part through one rule.
 */
#include "engine/paths.h"

namespace engine::paths {

bool IsSafeRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  // Compares whole segments, so "a/../b" is refused at its second segment while "a..b" passes.
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> JoinBelow(std::string_view root, std::string_view relative) {
  if (!IsSafeRelativePath(relative)) return std::nullopt;
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  std::string out(root);
  if (!out.empty() && out.back() != '/') out += '/';
  out += relative;
  return out;
}

std::optional<std::string_view> RelativeBelow(std::string_view root, std::string_view path) {
  while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
  if (root.empty() || path.size() <= root.size() + 1 || !path.starts_with(root)) return std::nullopt;
  // A shared prefix is not enough: with root "/data", "/database/x" stops here on its 'b'.
  if (root != "/" && path[root.size()] != '/') return std::nullopt;
  const std::string_view relative = path.substr(root == "/" ? 1 : root.size() + 1);
  if (!IsSafeRelativePath(relative)) return std::nullopt;
  // The result views the caller's `path`, so it lives no longer than those characters.
  return relative;
}

}  // namespace engine::paths
