// The classification rules over a status block alone; `active` stands for "the printer was running"
// (a non-zero phase after activity was seen), which some flags need before they count.
#pragma once
#include <windows.h>

namespace status {

void ClassifyBlock(BYTE* block, bool active);

}  // namespace status
