// Blits as the front hands them to the driver or the engine: same-size copies through DrvCopyBits or
// DrvBitBlt, stretches through DrvStretchBlt or DrvStretchBltROP, with the DC's clip, brush, stretch
// mode, colour adjustment and halftone origin, and an XLATEOBJ that holds the source palette.
#pragma once
#include "gdi/front_target.h"

namespace winplat::front {

struct BlitSource {
  SURFOBJ* so = nullptr;  // nullptr: no source (PatBlt)
  engine::PaletteDesc palette;
  // A monochrome device bitmap: its 0 bits take the destination's text colour, its 1 bits the
  // background colour.
  bool mono = false;
};

// A memory DC's selected bitmap as a source; nullopt (last error set) for a bad handle or a printer
// DC, whose surface cannot be read back.
std::optional<BlitSource> MemorySource(HDC hdc);

// ROP3 of a Windows raster operation as a ROP4 with the same code for both halves.
inline ROP4 Rop4Of(DWORD rop) {
  ULONG code = (rop >> 16) & 0xFF;
  return ROP4(code | (code << 8));
}

// `dst` may be inverted (mirroring); `src` is well ordered. Caller holds the DC's lock.
bool Blit(Dc& dc, const Target& t, const BlitSource& src, RECTL dst, RECTL src_rect, DWORD rop);

}  // namespace winplat::front
