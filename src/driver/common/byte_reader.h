// Little-endian reads of bytes that come from outside (the spooler, a caller's record): 0 past the end
// of what was actually received.
#pragma once
#include <cstddef>
#include <span>

#include <windows.h>

inline UINT16 ReadLe16(std::span<const BYTE> b, size_t offset) {
  if (offset > b.size() || b.size() - offset < 2) return 0;
  return static_cast<UINT16>(b[offset] | (b[offset + 1] << 8));
}

inline UINT32 ReadLe32(std::span<const BYTE> b, size_t offset) {
  if (offset > b.size() || b.size() - offset < 4) return 0;
  return static_cast<UINT32>(b[offset]) | (static_cast<UINT32>(b[offset + 1]) << 8) |
         (static_cast<UINT32>(b[offset + 2]) << 16) | (static_cast<UINT32>(b[offset + 3]) << 24);
}
