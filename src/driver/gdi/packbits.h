// PackBits compression of raster lines: runs as (1 - run, byte), literals as (count - 1, bytes...).
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <span>

// The longest encoding of n bytes. A literal always takes at least two bytes (it ends where a byte
// repeats the one before it, and that byte starts the next step), so the worst input is two-byte
// literals back to back (A B B C C D ...): three output bytes per two input bytes, and a last single
// byte costs two.
constexpr size_t PackBitsWorstCase(size_t n) { return n + n / 2 + (n & 1); }

// Encodes `in` into `out`; the encoded length, or nothing when `out` is too small (its bytes are then
// undefined). An output of PackBitsWorstCase(in.size()) bytes always suffices.
std::optional<size_t> PackBitsEncode(std::span<BYTE> out, std::span<const BYTE> in);
// Resumable decoder: *inPos and *outPos are where the previous call stopped (0 at the start). Stops
// when the input is used up or the output is full. Returns the output position reached.
size_t PackBitsDecode(std::span<const BYTE> in, std::span<BYTE> out, size_t* outPos = nullptr, size_t* inPos = nullptr);
