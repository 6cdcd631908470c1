#include "driver/gdi/dot_conversion.h"

#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/surface_objects.h"

namespace {

constexpr int kCellSide = 16;

int Mod16(int v) { return ((v % kCellSide) + kCellSide) % kCellSide; }

// Collects bits first to last into bytes; a last partial byte is filled up with `pad` bits.
class DotPacker {
 public:
  DotPacker(BYTE* out, bool invert) : out_(out), flip_(invert ? 0xFF : 0x00) {}
  void Add(bool bit) {
    acc_ = static_cast<BYTE>((acc_ << 1) | (bit ? 1 : 0));
    if (++bits_ == 8) Store();
  }
  void Finish(bool pad) {
    if (!bits_) return;
    int rest = 8 - bits_;
    acc_ = static_cast<BYTE>((acc_ << rest) | (pad ? (1 << rest) - 1 : 0));
    Store();
  }

 private:
  void Store() {
    *out_++ = static_cast<BYTE>(acc_ ^ flip_);
    acc_ = 0;
    bits_ = 0;
  }
  BYTE* out_;
  BYTE flip_;
  BYTE acc_ = 0;
  int bits_ = 0;
};

bool PatternBit(const BYTE* table, int level, int row, int column) {
  const BYTE* cell = table + static_cast<size_t>(level) * kHalftoneCellBytes;
  return (cell[2 * row + column / 8] >> (7 - column % 8)) & 1;
}

int PackedBytes(int n) { return (n + 7) / 8; }

}  // namespace

int GreyToDotsByHalftone(const PDEV* p, BYTE* out, const BYTE* grey, int n, int x0, int y0, DWORD flags) {
  const BYTE* table = WorkRegion(p, kRegionHalftoneA);
  if (!table || WorkRegionSize(p, kRegionHalftoneA) < kHalftoneLevels * kHalftoneCellBytes || n <= 0) return 0;
  const bool alongRow = flags & kDotsAlongRow;
  const bool rowDown = flags & (kDotsAlongRow | kDotsPatternRowDown);
  DotPacker pack(out, flags & kDotsInverted);
  for (int k = 0; k < n; ++k) {
    int x = alongRow ? x0 + k : x0, y = alongRow ? y0 : y0 + k;
    int row = rowDown ? Mod16(y) : Mod16(y0 + n - 1 - y);
    pack.Add(PatternBit(table, grey[k], row, Mod16(x)));
  }
  pack.Finish(true);
  return PackedBytes(n);
}

// The run's position does not change a dot here; the arguments keep the halftone conversion's form.
int WhiteToDots8(BYTE* out, const BYTE* pixels, int n, int /*x0*/, int /*y0*/, DWORD flags) {
  if (n <= 0) return 0;
  DotPacker pack(out, flags & kDotsInverted);
  for (int k = 0; k < n; ++k) pack.Add(pixels[k] == 0xFF);
  pack.Finish(true);
  return PackedBytes(n);
}

int BlackToDots24(BYTE* out, const BYTE* pixels, int n) {
  if (n <= 0) return 0;
  DotPacker pack(out, false);
  for (int k = 0; k < n; ++k) {
    const BYTE* px = pixels + 3 * static_cast<size_t>(k);
    pack.Add(!px[0] && !px[1] && !px[2]);
  }
  pack.Finish(false);
  return PackedBytes(n);
}
