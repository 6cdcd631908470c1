// Internal side of the short-write switches (the public side is in <winplat/control.h>).
#pragma once

namespace winplat {

// Drops every armed short write and the machine.ini call counts (ClearFaults calls it).
void clear_short_writes();
// machine.ini changed: [short_writes] is read again at the next write.
void short_writes_settings_changed();

}  // namespace winplat
