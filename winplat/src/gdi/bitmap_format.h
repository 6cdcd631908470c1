// Bits per pixel of the engine's bitmap formats and the row sizes that follow from them.
#pragma once
#include <winddi.h>

#include <cstdint>

namespace winplat::gdi {

// 0 for a format the engine does not keep as a plain bitmap (RLE, JPEG, PNG, unknown).
unsigned bits_per_pixel(ULONG format);
// The plain bitmap format of `bpp` bits per pixel; 0 for a depth the engine has none for.
ULONG format_of_bits(unsigned bpp);
// Bytes of one row of `width` pixels padded to a 32-bit boundary, as DIB rows are.
uint64_t aligned_row_bytes(ULONG format, LONG width);

}  // namespace winplat::gdi
