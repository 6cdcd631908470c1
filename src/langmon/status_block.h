// The printer's vendor status block as the monitor reads it: byte offsets (multi-byte values
// big-endian) and the bits of its flag bytes. Model A's block is 78 bytes, model B's the first 24.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "driver/common/model.h"

namespace status {

inline constexpr size_t kBlockSize = kTapeStatusBlockSize;

inline constexpr int kPhase = 1;
inline constexpr int kError = kStatusErrorCode;
inline constexpr int kWidthCode = kStatusTapeWidth;
inline constexpr int kTapeKind = kStatusTapeKind;
inline constexpr int kStateFlags = 5;
inline constexpr int kPreCutFlags = kStatusFlags;  // bit 7: pre-cut labels loaded
inline constexpr int kSecondFlags = 11;
inline constexpr int kCounter = 12;  // 16-bit
inline constexpr int kLatchedError = 14;
inline constexpr int kLatchedFlags = 15;
inline constexpr int kLatchedSecondFlags = 16;
inline constexpr int kSubKind = kStatusMediaSubCode;
inline constexpr int kRestrictions = 22;
inline constexpr int kTapeTypeRead = 23;  // 1: the cartridge's type was read
// Model A only from here on.
inline constexpr int kWinder = 32;
inline constexpr int kExtended = kStatusHasRemaining;  // non-zero: long-tape block follows; 2: invalid
inline constexpr int kTotalLength = kStatusTotalLength;
inline constexpr int kTotalLength2 = kStatusTotalLength2;
inline constexpr int kUsedLength = kStatusUsedLength;
inline constexpr int kCartridgeTotal = kStatusCartridgeTotal;
inline constexpr int kCartridgeUsed = kStatusCartridgeUsed;
inline constexpr int kCartridgeId = kStatusMediaId;
inline constexpr int kLongTapeRestrictions = 62;

// State flags (byte 5).
inline constexpr BYTE kFlagMotor = 0x01;
inline constexpr BYTE kFlagCutter = 0x02;
inline constexpr BYTE kFlagOverheat = 0x04;
inline constexpr BYTE kFlagLowVoltage = 0x08;
inline constexpr BYTE kFlagStopped = 0x10;
inline constexpr BYTE kFlagSwitchedOff = 0x20;
inline constexpr BYTE kFlagCoverOpen = 0x80;
// Second flags (byte 11).
inline constexpr BYTE kFlag2TapeAtOutlet = 0x04;
inline constexpr BYTE kFlag2LabelNotFound = 0x20;
inline constexpr BYTE kFlag2TapeEnd = 0x40;

inline constexpr BYTE kNoTape = 0;
inline constexpr BYTE kUnknownCartridge = 0xFF;
inline constexpr BYTE kKindCleaning = 0x90;

inline UINT32 Be16(const BYTE* b, int at) { return (UINT32(b[at]) << 8) | b[at + 1]; }
inline UINT32 Be32(const BYTE* b, int at) {
  return (UINT32(b[at]) << 24) | (UINT32(b[at + 1]) << 16) | (UINT32(b[at + 2]) << 8) | b[at + 3];
}

}  // namespace status
