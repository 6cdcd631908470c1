// What condition variables need from critical sections.
#pragma once
#include <windows.h>

namespace winplat::kernel {

// Leaves a critical section the caller owns completely; the recursion count it had.
LONG leave_critical_section_fully(CRITICAL_SECTION* cs);
// Enters it again with that recursion count.
void reenter_critical_section(CRITICAL_SECTION* cs, LONG recursion);

}  // namespace winplat::kernel
