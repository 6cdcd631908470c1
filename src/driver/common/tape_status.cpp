#include "driver/common/tape_status.h"

namespace {

UINT32 BigEndian16(const BYTE* b) { return (static_cast<UINT32>(b[0]) << 8) | b[1]; }

UINT32 BigEndian32(const BYTE* b) {
  return (static_cast<UINT32>(b[0]) << 24) | (static_cast<UINT32>(b[1]) << 16) | (static_cast<UINT32>(b[2]) << 8) | b[3];
}

}  // namespace

int HasTapeRemaining(const BYTE* block, int size) {
  // Model B's 24-byte status block carries no remaining-tape values.
  if constexpr (!kModelA) return 0;
  if (!block || size < static_cast<int>(kTapeStatusBlockSize) || size <= kStatusCartridgeUsed) return 0;
  if (block[kStatusHasRemaining] == 0) return 0;
  if (block[kStatusTapeKind] == kTapeKindCartridge) return BigEndian16(block + kStatusCartridgeTotal) != 0;
  return BigEndian32(block + kStatusTotalLength) != 0 || BigEndian32(block + kStatusTotalLength2) != 0;
}
