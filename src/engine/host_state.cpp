/*
 * Holds the shared host values: both texts start unset, the platform starts as editor.
 */
#include "engine/host_state.h"

namespace engine {

std::optional<std::string> HostState::zone;
std::optional<std::string> HostState::lang_country;
EnumPLATFORM HostState::platform = EnumPLATFORM::editor;

}  // namespace engine
