#pragma once
// Entry points of a game compiled into the app ("TypeName.Method" to a function). A build that
// links its game in registers them at start-up; the sample app registers none.
#include <functional>
#include <string>

namespace entry_points {

// The fixed name under which the compiled-in game is looked up.
inline constexpr const char* kBuiltinAssembly = "Game.Builtin";

void Register(const std::string& typeName, const std::string& method, std::function<void()> entry);
// The entry of that type and method in the compiled-in game, or an empty function.
std::function<void()> Find(const std::string& typeName, const std::string& method);

}  // namespace entry_points
