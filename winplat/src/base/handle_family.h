// Handle values of the platform's families. A value is 32 bits, as Windows keeps handles, window
// handles and sockets when they travel between processes: the family in bits 27..30, a serial in bits
// 2..26. Bit 31 stays clear (no sign extension, and apart from the predefined registry keys) and so do
// the low two bits, which callers of kernel handles may use as tags.
#pragma once
#include <windows.h>

#include <cstdint>

namespace winplat {

enum class HandleFamily : uint32_t {
  kKernel = 0,
  kGdiObject,
  kPrinterDc,
  kMemoryDc,
  kSurface,
  kPalette,
  kDevice,
  kRegistryKey,
  kWindow,
  kSocket,
  kPrinter,
  kService,
  kCount
};

inline constexpr unsigned kFamilyShift = 27;
inline constexpr uint32_t kSerialLimit = 1u << (kFamilyShift - 2);  // serials 1 .. kSerialLimit - 1

constexpr uintptr_t handle_value(HandleFamily family, uint32_t serial) {
  return uintptr_t{static_cast<uint32_t>(family)} << kFamilyShift | uintptr_t{serial % kSerialLimit} << 2;
}

// The next value of `family` in this process (kernel handles from 0x100, like the kernel's); after the
// last serial the range starts over, and tables skip values still in use.
WINPLAT_EXPORT uintptr_t next_handle_value(HandleFamily family);
// The value after `serial` in a sequence that wraps as next_handle_value does (for counters kept
// elsewhere, such as the machine's window serial).
constexpr uint32_t next_serial(uint32_t serial) { return serial + 1 >= kSerialLimit ? 1 : serial + 1; }

}  // namespace winplat
