#pragma once
// Binding table: the boot controller's statics (Main) as game scripts see them. The table sits here,
// beside its module, so that the script host never reaches up into boot; boot adds it to the host
// API (RegisterHostApiTables). How to write an entry: script/bindings/core.bindings.h.
#include "boot/main.h"
#include "script/binding.h"

GAMEHOST_SCRIPT_ENUM(EnumPLATFORM, "EnumPLATFORM");

namespace script_bindings::boot {
using namespace script::binding;

inline std::optional<std::string> GetZone() { return Main::zone; }
inline void SetZone(const std::optional<std::string>& value) { Main::zone = value; }
inline std::optional<std::string> GetLangCountry() { return Main::lang_country; }
inline void SetLangCountry(const std::optional<std::string>& value) { Main::lang_country = value; }
inline EnumPLATFORM GetPlatform() { return Main::platform; }
inline void SetPlatform(EnumPLATFORM value) { Main::platform = value; }

inline constexpr auto table = std::make_tuple(
    Class{"Main", "What the start-up leaves for the game: zone, language and platform."},
    Enum<EnumPLATFORM, 3>{"The platform the game reports.\neditor: the engine's own editor\nandroid: an Android device\nios: an iOS device",
                          {{"editor", EnumPLATFORM::editor}, {"android", EnumPLATFORM::android}, {"ios", EnumPLATFORM::ios}}},
    Property<&GetZone, &SetZone>{"Main", "zone", "The game's zone; kept for the scripts, the host never reads it."},
    Property<&GetLangCountry, &SetLangCountry>{"Main", "lang_country", "The language chosen at start-up (\"zh_CN\", ...)."},
    Property<&GetPlatform, &SetPlatform>{"Main", "platform", "The platform; android once the start-up has begun."});

}  // namespace script_bindings::boot
