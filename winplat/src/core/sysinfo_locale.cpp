// The machine's one locale (machine.ini [machine] Locale, Japanese 0x0411 by default) serves user,
// system and UI language alike.
#include <windows.h>
#include <winplat/control.h>

namespace {

LCID machine_locale() { return static_cast<LCID>(winplat::MachineSettingInt("machine", "Locale", 0x0411)); }

}  // namespace

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void) { return machine_locale(); }
WINBASEAPI LCID WINAPI GetSystemDefaultLCID(void) { return machine_locale(); }
WINBASEAPI LANGID WINAPI GetUserDefaultUILanguage(void) { return LANGIDFROMLCID(machine_locale()); }
WINBASEAPI LANGID WINAPI GetSystemDefaultUILanguage(void) { return LANGIDFROMLCID(machine_locale()); }
