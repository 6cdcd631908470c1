#include "driver/gdi/module_resources.h"

#include <winddi.h>

#include <algorithm>

namespace {

constexpr UINT kStringsPerBlock = 16;
constexpr int kStringResource = 6;
constexpr int kBitmapResource = 2;

}  // namespace

PVOID FindModuleResource(HANDLE module, UINT id, UINT type, ULONG* size) {
  if (size) *size = 0;
  if (!module) return nullptr;
  return EngFindResource(module, static_cast<int>(id), static_cast<int>(type), size);
}

PVOID FindModuleBitmap(HANDLE module, UINT id) { return FindModuleResource(module, id, kBitmapResource, nullptr); }

int LoadModuleString(HANDLE module, UINT id, WCHAR* out, int chars) {
  if (!out || chars <= 0) return 0;
  out[0] = 0;
  ULONG size = 0;
  const auto* block =
      static_cast<const BYTE*>(FindModuleResource(module, id / kStringsPerBlock + 1, kStringResource, &size));
  if (!block) return 0;
  // Walk the counted strings before ours without reading past the block.
  size_t at = 0;
  auto count = [&] { return static_cast<size_t>(block[at] | block[at + 1] << 8); };
  for (UINT k = 0; k < id % kStringsPerBlock; ++k) {
    if (at + 2 > size) return 0;
    at += 2 + 2 * count();
  }
  if (at + 2 > size) return 0;
  size_t length = std::min(count(), (size - at - 2) / 2);
  int n = static_cast<int>(std::min(length, static_cast<size_t>(chars - 1)));
  for (int i = 0; i < n; ++i) {
    const BYTE* c = block + at + 2 + 2 * static_cast<size_t>(i);
    out[i] = static_cast<WCHAR>(c[0] | c[1] << 8);
  }
  out[n] = 0;
  return n;
}
