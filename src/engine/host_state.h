#pragma once
// The few values that the game scripts read and write through the boot controller (`Main.zone`,
// `Main.lang_country`, `Main.platform`) but that lower layers need too: the loading screen
// publishes lang_country, the boot controller sets the platform. Kept here so that neither layer
// has to reach into the other.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

enum class EnumPLATFORM : int32_t { editor = 0, android = 1, ios = 2 };

struct HostState {
  static std::optional<std::string> zone;
  static std::optional<std::string> lang_country;
  static EnumPLATFORM platform;
};

}  // namespace engine
