// The status block the printer answers a tape query with is outside input. A block of any bytes and
// any length is read without leaving it and names only a paper code the model decodes (or none) and
// one of the remaining-tape messages (or none).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/ui/tape_status_decoding.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

constexpr int kKnownCodes[] = {-1, 259, 260, 261, 262, 263, 264, 274, 275, 276, 277, 309,
                               1559, 1560, 1561, 1562, 1659, 1660, 1661, 1662};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that a read past the block is a read past the allocation.
  std::vector<BYTE> block(data, data + size);
  int length = static_cast<int>(std::min<size_t>(size, 4096));
  int code = DecodeLoadedPaperCode(block.data(), length);
  Require(std::find(std::begin(kKnownCodes), std::end(kKnownCodes), code) != std::end(kKnownCodes));
  UINT message = RemainingTapeMessageId(block.data(), length);
  Require(message == 0 || (message >= 601 && message <= 604));
  return 0;
}
