// Internal side of the short-write switches (the public side is in <winplat/control.h>).
#pragma once

namespace winplat {

// Drops every armed short write and the machine.ini call counts (ClearFaults calls it).
void clear_short_writes();

}  // namespace winplat
