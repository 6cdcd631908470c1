// The byte limit of engine bitmaps: this process's override, else machine.ini [gdi] BitmapByteLimit.
#include <winplat/control.h>
#include <winplat/gdi_control.h>

#include <atomic>
#include <string>

namespace winplat {
namespace {
std::atomic<uint64_t> g_override{0};
}

void SetBitmapByteLimit(uint64_t bytes) { g_override = bytes; }

uint64_t BitmapByteLimit() {
  if (uint64_t v = g_override) return v;
  std::string text = MachineSetting("gdi", "BitmapByteLimit");
  if (text.empty()) return kDefaultBitmapByteLimit;
  try {
    return std::stoull(text);
  } catch (...) {
    return kDefaultBitmapByteLimit;
  }
}

}  // namespace winplat
