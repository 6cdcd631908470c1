// An engine bitmap of any plain format (EngCreateBitmap), locked for the object's life, read and written
// by the tests' own pixel code rather than the engine's: rows as DIB rows, 1 bpp most significant bit
// leftmost, 4 bpp high nibble leftmost, wider pixels little-endian.
#pragma once
#include <winddi.h>

#include <cstdint>
#include <random>
#include <string>

namespace testkit {

inline unsigned BitsOf(ULONG format) {
  switch (format) {
    case BMF_1BPP:
      return 1;
    case BMF_4BPP:
      return 4;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    default:
      return 32;
  }
}

class EngineBitmap {
 public:
  // `width_bytes` 0: the engine pads rows to 32 bits.
  EngineBitmap(ULONG format, LONG cx, LONG cy, bool top_down = true, LONG width_bytes = 0) : bpp_(BitsOf(format)) {
    hbm_ = EngCreateBitmap(SIZEL{cx, cy}, width_bytes, format, top_down ? BMF_TOPDOWN : 0, nullptr);
    so_ = hbm_ ? EngLockSurface(reinterpret_cast<HSURF>(hbm_)) : nullptr;
  }
  ~EngineBitmap() {
    if (so_) EngUnlockSurface(so_);
    if (hbm_) EngDeleteSurface(reinterpret_cast<HSURF>(hbm_));
  }
  EngineBitmap(const EngineBitmap&) = delete;
  EngineBitmap& operator=(const EngineBitmap&) = delete;

  SURFOBJ* so() const { return so_; }
  LONG cx() const { return so_->sizlBitmap.cx; }
  LONG cy() const { return so_->sizlBitmap.cy; }
  ULONG mask() const { return bpp_ == 32 ? 0xFFFFFFFFu : (1u << bpp_) - 1; }

  ULONG get(LONG x, LONG y) const {
    const uint8_t* r = row(y);
    if (bpp_ == 1) return (r[x / 8] >> (7 - x % 8)) & 1;
    if (bpp_ == 4) return x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4;
    ULONG v = 0;
    for (unsigned i = 0; i < bpp_ / 8; ++i) v |= ULONG(r[x * (bpp_ / 8) + i]) << (8 * i);
    return v;
  }
  void set(LONG x, LONG y, ULONG v) {
    uint8_t* r = row(y);
    if (bpp_ == 1) {
      r[x / 8] = uint8_t((r[x / 8] & ~(0x80 >> x % 8)) | ((v & 1) << (7 - x % 8)));
    } else if (bpp_ == 4) {
      r[x / 2] = x % 2 ? uint8_t((r[x / 2] & 0xF0) | (v & 15)) : uint8_t((r[x / 2] & 0x0F) | (v & 15) << 4);
    } else {
      for (unsigned i = 0; i < bpp_ / 8; ++i) r[x * (bpp_ / 8) + i] = uint8_t(v >> (8 * i));
    }
  }
  void fill_random(std::mt19937& rng) {
    for (LONG y = 0; y < cy(); ++y)
      for (LONG x = 0; x < cx(); ++x) set(x, y, rng() & mask());
  }
  void fill(ULONG v) {
    for (LONG y = 0; y < cy(); ++y)
      for (LONG x = 0; x < cx(); ++x) set(x, y, v);
  }
  int count(ULONG v) const {
    int n = 0;
    for (LONG y = 0; y < cy(); ++y)
      for (LONG x = 0; x < cx(); ++x) n += get(x, y) == v;
    return n;
  }
  // Rows of the pixel values' low digit, for failure messages.
  std::string picture() const {
    std::string s;
    for (LONG y = 0; y < cy(); ++y) {
      for (LONG x = 0; x < cx(); ++x) s += "0123456789ABCDEF"[get(x, y) & 15];
      s += '\n';
    }
    return s;
  }

 private:
  uint8_t* row(LONG y) const { return static_cast<uint8_t*>(so_->pvScan0) + ptrdiff_t(y) * so_->lDelta; }
  unsigned bpp_;
  HBITMAP hbm_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

}  // namespace testkit
