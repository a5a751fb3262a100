/*
 * A map from name to function, created on first use and not freed, so static initialisers of other
 * object files can add to it in whatever order they run.
 */
#include "script/optional_registrars.h"

#include <map>

namespace script::optional_registrars {
namespace {
std::map<std::string, Initialize>& Table() {
  static auto* table = new std::map<std::string, Initialize>;
  return *table;
}
}  // namespace

// The first function under a name stays; a second Add with that name changes nothing and returns
// false.
bool Add(const std::string& fullTypeName, Initialize initialize) { return Table().emplace(fullTypeName, initialize).second; }

Initialize Find(const std::string& fullTypeName) {
  auto it = Table().find(fullTypeName);
  return it == Table().end() ? nullptr : it->second;
}
}  // namespace script::optional_registrars
