// The printer's tape status block through the utility library, loaded from the driver folder for the
// one call: GetTapeWidth3W with its mode in model A, GetTapeWidth2W in model B.
#pragma once
#include <windows.h>

#include "driver/common/model.h"

// The status read with the language monitor's check flag off (model A's mode 2).
inline constexpr DWORD kTapeStatusUnchecked = 2;

// Fills `block` (kTapeStatusBlockSize bytes); false when the library, its export or the printer's answer
// is missing. `mode` is model A's fourth argument; model B's call has none. With `waitCursor` the wait
// cursor shows for the length of the call.
bool AskTapeStatusBlock(LPCWSTR printerName, BYTE* block, DWORD mode, bool waitCursor);
