// The printer's status block as the language monitor hands it over (model A 78 bytes, model B 24;
// multi-byte values big-endian), and the per-user choices it keeps for the driver's pages.
#pragma once
#include <windows.h>

#include "driver/common/model.h"

// Offsets in the status block that the driver's pages read.
inline constexpr int kStatusErrorCode = 2;      // 0: no error
inline constexpr int kStatusTapeWidth = 3;      // 0 and 255: no usable tape
inline constexpr int kStatusTapeKind = 4;
inline constexpr int kStatusFlags = 8;          // bit 7
inline constexpr int kStatusMediaSubCode = 21;  // of kinds 99 and 102
inline constexpr int kStatusReverseOrder = 32;  // 1: the label winder asks for the reverse page order
inline constexpr int kStatusHasRemaining = 33;  // non-zero when the remaining-tape values follow
inline constexpr int kStatusTotalLength = 34;   // 32-bit
inline constexpr int kStatusTotalLength2 = 38;  // 32-bit, in a second unit
inline constexpr int kStatusUsedLength = 42;    // 32-bit
inline constexpr int kStatusCartridgeTotal = 46;  // 16-bit, kind 151
inline constexpr int kStatusCartridgeUsed = 48;   // 16-bit, kind 151
inline constexpr int kStatusMediaId = 59;         // 16-bit, kind 151
inline constexpr BYTE kTapeKindCartridge = 151;
// The tape-width block of the utility API's query: model A's status block and two zero bytes.
inline constexpr int kTapeWidthBlockSize = 80;

// Model A: whether the tape-width block reports remaining tape. 0 for a missing block or when byte 33
// is 0; for a cartridge (kind 151) 1 when its total length is non-zero; otherwise 1 when the total in
// either unit is non-zero. Model B: always 0.
int HasTapeRemaining(const BYTE* block, int size);

// The printer data "<computer>\<user>" that the language monitor writes: three 32-bit choices of
// that user, 0 meaning none stored.
struct USER_DIALOG_SETTINGS {
  INT32 values[3];
};
static_assert(sizeof(USER_DIALOG_SETTINGS) == 12);
inline constexpr WCHAR kUserDialogSettingsFormat[] = u"%s\\%s";
// Readers take at most this many bytes, whatever the value's type.
inline constexpr DWORD kUserDialogSettingsReadSize = 16;
