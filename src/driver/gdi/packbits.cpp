#include <cstring>

#include "driver/gdi/raster_utils.h"

namespace {

size_t RunLength(const BYTE* in, size_t i, size_t n) {
  size_t run = 1;
  while (i + run < n && run < 128 && in[i + run] == in[i]) ++run;
  return run;
}

// A literal ends at the input's end, at 128 bytes, or at a byte equal to the one before it, which then
// starts the next step.
size_t LiteralLength(const BYTE* in, size_t i, size_t n) {
  size_t count = 1;
  while (i + count < n && count < 128 && in[i + count] != in[i + count - 1]) ++count;
  return count;
}

}  // namespace

size_t PackBitsEncode(BYTE* out, const BYTE* in, size_t n) {
  size_t o = 0, i = 0;
  while (i + 1 < n) {
    if (in[i + 1] == in[i]) {
      size_t run = RunLength(in, i, n);
      out[o++] = static_cast<BYTE>(1 - static_cast<int>(run));
      out[o++] = in[i];
      i += run;
    } else {
      size_t count = LiteralLength(in, i, n);
      out[o++] = static_cast<BYTE>(count - 1);
      std::memcpy(out + o, in + i, count);
      o += count;
      i += count;
    }
  }
  if (i < n) {
    out[o++] = 0;
    out[o++] = in[i];
  }
  return o;
}

size_t PackBitsDecode(const BYTE* in, size_t inLength, BYTE* out, size_t outCapacity, size_t* outPos, size_t* inPos) {
  size_t o = outPos ? *outPos : 0, i = inPos ? *inPos : 0;
  while (i < inLength && o < outCapacity) {
    BYTE h = in[i++];
    if (h < 0x80) {
      for (size_t k = 0; k <= h && i < inLength && o < outCapacity; ++k) out[o++] = in[i++];
    } else if (i < inLength) {
      BYTE v = in[i++];
      for (int k = 0; k < 257 - h && o < outCapacity; ++k) out[o++] = v;
    }
  }
  if (outPos) *outPos = o;
  if (inPos) *inPos = i;
  return o;
}
