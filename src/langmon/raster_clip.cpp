// Raster blocks on their way to the printer: lines cut to the printable width of the loaded tape, and
// lines mirrored for the cartridges that print from the back.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_record.h"

namespace {

constexpr INT32 kCable24 = 275;
constexpr INT32 kCable36 = 276;
constexpr DWORD kRasterHeaderBytes = 8;
constexpr BYTE kLastByteMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
constexpr DWORD kMaxLineBytes = 8192;  // a 16-bit dot count
static_assert(std::endian::native == std::endian::little, "the mirroring walk stores words low byte first");

constexpr std::array<BYTE, 256> MakeReversal() {
  std::array<BYTE, 256> t{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) r |= 0x80 >> b;
    t[i] = BYTE(r);
  }
  return t;
}
constexpr std::array<BYTE, 256> kReversed = MakeReversal();

DWORD HeaderDpi(const LM_PORT_RECORD* port) { return port->JobHeader[9] | (DWORD(port->JobHeader[10]) << 8); }

DWORD LineBytes(DWORD dots) { return (dots + 7) / 8; }

DWORD LineShift(const LM_PORT_RECORD* port) {
  return port->PaperCode == kCable24 ? CableOffset24(port) : port->PaperCode == kCable36 ? CableOffset36(port) : 0;
}

uint64_t LoadLe64(const BYTE* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Each byte's bits in the other order, the bytes kept in place.
uint64_t ReverseBitsInBytes(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
  v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
  return ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// 8 out bytes from the 64 input dots at 8 bytes `at`, `r` dots on, and the dots after them at at[8].
void MirrorWord(const BYTE* at, unsigned r, BYTE* out) {
  uint64_t window = (__builtin_bswap64(LoadLe64(at)) << r) | (uint64_t(at[8]) << r >> 8);
  uint64_t mirrored = ReverseBitsInBytes(window);
  std::memcpy(out, &mirrored, sizeof mirrored);
}

// Mirrors the line of `dots` dots at `in` to `out` (which may be `in`), input dot (dots - 1) at dot s:
// out dot P = in dot (dots - 1 + s - P), blank outside the line. Out byte j reverses the 8 input dots
// from e - 8j, e = dots - 8 + s: bytes q - j and q - j + 1, q = e div 8, shifted by r = e mod 8.
void MirrorInto(const BYTE* in, BYTE* out, DWORD dots, DWORD s) {
  DWORD bytes = LineBytes(dots);
  if (s / 8 >= bytes) {
    std::memset(out, 0, bytes);
    return;
  }
  std::array<BYTE, kMaxLineBytes + 2> copy;  // the line between two blank bytes
  BYTE* src = copy.data() + 1;
  src[-1] = 0;
  std::memcpy(src, in, bytes);
  src[bytes - 1] &= kLastByteMask[dots % 8];  // the unused end bits are not dots
  src[bytes] = 0;
  long e = long(dots) - 8 + long(s);  // >= -7
  long q = e >= 0 ? e / 8 : -1;
  unsigned r = unsigned(e - q * 8);
  long n = long(bytes);
  long from = std::max(0L, q - n + 1), to = std::min(n, q + 2);  // out bytes outside are blank
  if (from > 0) std::memset(out, 0, size_t(from));
  if (to < n) std::memset(out + to, 0, size_t(n - to));
  long j = from;
  for (; j + 8 <= to; j += 8) MirrorWord(src + (q - j - 7), r, out + j);
  if (j < to && to - from >= 8) {  // the last word again over the end, rewriting bytes with their own values
    MirrorWord(src + (q - to + 1), r, out + to - 8);
    return;
  }
  for (; j < to; ++j) {
    const BYTE* at = src + (q - j);
    out[j] = kReversed[BYTE(((unsigned(at[0]) << 8 | at[1]) << r) >> 8)];
  }
}

}  // namespace

DWORD CableOffset24(const LM_PORT_RECORD* port) { return 151 * HeaderDpi(port) / 254; }
DWORD CableOffset36(const LM_PORT_RECORD* port) { return 213 * HeaderDpi(port) / 254; }

void MirrorLine(LM_PORT_RECORD* port, BYTE* line, DWORD dots) {
  DWORD bytes = LineBytes(dots);
  if (!line || bytes == 0 || bytes > kMaxLineBytes) return;
  MirrorInto(line, line, dots, LineShift(port));
}

DWORD ClipRasterLine(LM_PORT_RECORD* port, const BYTE* block, BYTE* out, bool mirror) {
  DWORD dots = block[6] | (DWORD(block[7]) << 8), lines = block[5];
  DWORD inBytes = LineBytes(dots);
  DWORD keptDots = std::min(dots, port->PrintableDots);
  DWORD outBytes = LineBytes(keptDots);
  std::memmove(out, block, kRasterHeaderBytes);
  out[6] = BYTE(keptDots);
  out[7] = BYTE(keptDots >> 8);
  BYTE mask = kLastByteMask[keptDots % 8];
  const BYTE* in = block + kRasterHeaderBytes;
  BYTE* to = out + kRasterHeaderBytes;
  if (mirror && outBytes && outBytes <= kMaxLineBytes) {
    DWORD s = LineShift(port);
    for (DWORD l = 0; l < lines; ++l, in += inBytes, to += outBytes) MirrorInto(in, to, keptDots, s);
    return kRasterHeaderBytes + outBytes * lines;
  }
  for (DWORD l = 0; l < lines; ++l, in += inBytes, to += outBytes) {
    std::memmove(to, in, outBytes);
    if (keptDots < dots && outBytes) to[outBytes - 1] &= mask;
  }
  return kRasterHeaderBytes + outBytes * lines;
}
