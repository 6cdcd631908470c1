// Raster operations on pixel values. Bit i of a ROP3 code is the result for pattern P, source S and
// destination D with i = P*4 + S*2 + D; the operation applies to every bit of the pixel values alike.
#pragma once
#include <winddi.h>

#include <cstdint>

namespace winplat::engine {

inline ULONG Rop3(uint8_t rop, ULONG p, ULONG s, ULONG d) {
  switch (rop) {  // the codes drivers and the front use most, without the general sum
    case 0x00:
      return 0;
    case 0xCC:
      return s;
    case 0xF0:
      return p;
    case 0xAA:
      return d;
    case 0x88:
      return s & d;
    case 0xEE:
      return s | d;
    case 0x66:
      return s ^ d;
    case 0x5A:
      return p ^ d;
    case 0xFF:
      return 0xFFFFFFFF;
  }
  ULONG out = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (rop & (1u << i)) out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return out;
}

// The ROP3 of a binary raster code R2_* (1..16): its four result bits are indexed by P*2 + D.
inline uint8_t Rop3OfMix(ULONG r2) {
  unsigned table = (r2 - 1) & 0x0F;
  uint8_t rop = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (table & (1u << (((i >> 2) & 1) * 2 + (i & 1)))) rop = uint8_t(rop | (1u << i));
  return rop;
}

inline bool RopUsesSource(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool RopUsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool RopUsesDest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

}  // namespace winplat::engine
