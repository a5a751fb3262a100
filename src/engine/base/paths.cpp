#include "engine/base/paths.h"

namespace engine::paths {

bool IsSafeRelativePath(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsCanonicalRelativePath(std::string_view name) {
  if (name.empty()) return true;
  return name.front() != '/' && name.back() != '/' && name != "." && !name.starts_with("./") && !name.ends_with("/.") &&
         name.find("//") == std::string_view::npos && name.find("/./") == std::string_view::npos;
}

std::string CanonicalRelativePath(std::string_view name) {
  if (IsCanonicalRelativePath(name)) return std::string(name);
  std::string out;
  out.reserve(name.size());
  for (size_t start = 0; start <= name.size();) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view segment = name.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      if (!out.empty()) out += '/';
      out += segment;
    }
    start = end + 1;
  }
  return out;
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
  if (root != "/" && path[root.size()] != '/') return std::nullopt;
  const std::string_view relative = path.substr(root == "/" ? 1 : root.size() + 1);
  if (!IsSafeRelativePath(relative)) return std::nullopt;
  return relative;
}

}  // namespace engine::paths
