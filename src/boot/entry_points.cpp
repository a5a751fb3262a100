/*
 * Keeps one process-wide table from "TypeName.Method" to a function; Register fills it, replacing
 * an earlier entry of the same name, and Find copies from it.
 */
#include "boot/entry_points.h"

#include <map>

namespace entry_points {
namespace {
// Created on first use and never deleted, so static initialisers and destructors can use it.
std::map<std::string, std::function<void()>>& Table() {
  static auto* t = new std::map<std::string, std::function<void()>>;
  return *t;
}
}  // namespace

void Register(const std::string& typeName, const std::string& method, std::function<void()> entry) {
  Table()[typeName + "." + method] = std::move(entry);
}

std::function<void()> Find(const std::string& typeName, const std::string& method) {
  auto it = Table().find(typeName + "." + method);
  return it == Table().end() ? std::function<void()>{} : it->second;
}
}  // namespace entry_points
