#include "driver/gdi/packbits.h"

#include <cstring>

namespace {

constexpr size_t kMaxStep = 128;

size_t RunLength(std::span<const BYTE> in, size_t i) {
  size_t run = 1;
  while (i + run < in.size() && run < kMaxStep && in[i + run] == in[i]) ++run;
  return run;
}

// A literal ends at the input's end, at 128 bytes, or at a byte equal to the one before it, which then
// starts the next step.
size_t LiteralLength(std::span<const BYTE> in, size_t i) {
  size_t count = 1;
  while (i + count < in.size() && count < kMaxStep && in[i + count] != in[i + count - 1]) ++count;
  return count;
}

}  // namespace

std::optional<size_t> PackBitsEncode(std::span<BYTE> out, std::span<const BYTE> in) {
  size_t o = 0, i = 0;
  const size_t n = in.size();
  while (i < n) {
    // A single last byte is a literal of one.
    bool run = i + 1 < n && in[i + 1] == in[i];
    size_t count = run ? RunLength(in, i) : i + 1 < n ? LiteralLength(in, i) : 1;
    size_t bytes = run ? 2 : count + 1;
    if (out.size() - o < bytes) return std::nullopt;
    out[o++] = static_cast<BYTE>(run ? 1 - static_cast<int>(count) : static_cast<int>(count) - 1);
    if (run) {
      out[o++] = in[i];
    } else {
      std::memcpy(out.data() + o, in.data() + i, count);
      o += count;
    }
    i += count;
  }
  return o;
}

size_t PackBitsDecode(std::span<const BYTE> in, std::span<BYTE> out, size_t* outPos, size_t* inPos) {
  size_t o = outPos ? *outPos : 0, i = inPos ? *inPos : 0;
  while (i < in.size() && o < out.size()) {
    BYTE h = in[i++];
    if (h < 0x80) {
      for (size_t k = 0; k <= h && i < in.size() && o < out.size(); ++k) out[o++] = in[i++];
    } else if (i < in.size()) {
      BYTE v = in[i++];
      for (int k = 0; k < 257 - h && o < out.size(); ++k) out[o++] = v;
    }
  }
  if (outPos) *outPos = o;
  if (inPos) *inPos = i;
  return o;
}
