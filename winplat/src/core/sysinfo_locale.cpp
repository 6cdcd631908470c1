// The machine's one locale (machine.ini [machine] Locale, Japanese 0x0411 by default) serves user,
// system and UI language alike.
#include <windows.h>
#include <winplat/control.h>

#include "base/api_edge.h"

namespace {

LCID machine_locale() { return static_cast<LCID>(winplat::MachineSettingInt("machine", "Locale", 0x0411)); }

}  // namespace

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void) {
  return winplat::edge::always("GetUserDefaultLCID", {}, [&]() -> LCID { return machine_locale(); });
}
WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void) {
  return winplat::edge::always("GetSystemDefaultLCID", {}, [&]() -> LCID { return machine_locale(); });
}
WINBASEAPI LANGID WINAPI GetUserDefaultUILanguage(void) {
  return winplat::edge::always("GetUserDefaultUILanguage", {},
                               [&]() -> LANGID { return LANGIDFROMLCID(machine_locale()); });
}
WINBASEAPI LANGID WINAPI GetSystemDefaultUILanguage(void) {
  return winplat::edge::always("GetSystemDefaultUILanguage", {},
                               [&]() -> LANGID { return LANGIDFROMLCID(machine_locale()); });
}
