// Raster blocks on their way to the printer: lines cut to the printable width of the loaded tape, and
// lines mirrored for the cartridges that print from the back.
#include <algorithm>
#include <array>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_record.h"

namespace {

constexpr INT32 kCable24 = 275;
constexpr INT32 kCable36 = 276;
constexpr DWORD kRasterHeaderBytes = 8;
constexpr BYTE kLastByteMask[8] = {0xFF, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
constexpr DWORD kMaxLineBytes = 8192;  // a 16-bit dot count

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

// out dot P = in dot (P - shift) (shift > 0 moves dots towards the line's end), over `bytes` bytes.
void ShiftDots(const BYTE* in, BYTE* out, DWORD bytes, long shift) {
  long whole = shift >= 0 ? shift / 8 : -((-shift + 7) / 8);
  int bits = int(shift - whole * 8);  // 0..7
  long n = long(bytes);
  for (long j = 0; j < n; ++j) {
    long src = j - whole;
    unsigned hi = src >= 0 && src < n ? in[src] : 0u;
    unsigned lo = bits && src - 1 >= 0 && src - 1 < n ? in[src - 1] : 0u;
    out[j] = BYTE(bits ? (hi >> bits) | (lo << (8 - bits)) : hi);
  }
}

}  // namespace

DWORD CableOffset24(const LM_PORT_RECORD* port) { return 151 * HeaderDpi(port) / 254; }
DWORD CableOffset36(const LM_PORT_RECORD* port) { return 213 * HeaderDpi(port) / 254; }

void MirrorLine(LM_PORT_RECORD* port, BYTE* line, DWORD dots) {
  DWORD bytes = LineBytes(dots);
  if (!line || bytes == 0 || bytes > kMaxLineBytes) return;
  DWORD s = port->PaperCode == kCable24 ? CableOffset24(port) : port->PaperCode == kCable36 ? CableOffset36(port) : 0;
  if (s / 8 >= bytes) {
    std::memset(line, 0, bytes);
    return;
  }
  // Reversed line: dot q holds input dot (bytes * 8 - 1 - q); the input's unused end bits are dropped.
  std::array<BYTE, kMaxLineBytes> reversed;
  for (DWORD i = 0; i < bytes; ++i) reversed[i] = kReversed[line[bytes - 1 - i]];
  DWORD unused = bytes * 8 - dots;
  reversed[0] &= BYTE(0xFF >> unused);
  // Input dot (dots - 1) goes to dot s.
  ShiftDots(reversed.data(), line, bytes, long(s) - long(unused));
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
  for (DWORD l = 0; l < lines; ++l, in += inBytes, to += outBytes) {
    std::memmove(to, in, outBytes);
    if (keptDots < dots && outBytes) to[outBytes - 1] &= mask;
    if (mirror) MirrorLine(port, to, keptDots);
  }
  return kRasterHeaderBytes + outBytes * lines;
}
