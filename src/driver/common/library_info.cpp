#include <bit>

#include "driver/common/library_info.h"
#include "driver/common/codepage_helpers.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/private_devmode.h"

namespace {

struct SizeSlot {
  int offset;
  UINT64 value;
};

// Where each size sits in the information buffer; readers on both sides of the driver compare them
// before they exchange records.
constexpr SizeSlot kSizeSlots[] = {
    {0, kRecordSizes.bufferSize},
    {8, kRecordSizes.uiContextSize},
    {16, kRecordSizes.pdevSize},
    {128, kRecordSizes.bufferSize},
    {136, kPublicDevModeSize},
    {144, offsetof(PRIVATE_DEVMODE, customLength) - kPublicDevModeSize},
    {152, kRecordSizes.settingsTail},
    {160, sizeof(DWORD)},
    {168, sizeof(DEVMODE_BUFFER::privateValue)},
    {176, kPublicDevModeSize},
    {184, kPrivateDevModeSize},
    {192, 4},
    {200, kRecordSizes.devModeSize},
};

static_assert(std::endian::native == std::endian::little, "the sizes are stored little-endian");

}  // namespace

LPCWSTR GetLibraryVersionText() { return kLibraryVersionText; }

int QueryLibraryInfo(int kind, BYTE* buffer, int size) {
  if (kind == kLibraryInfoBufferSize) return kLibraryInfoSize;
  if (kind != kLibraryInfoVersion && kind != kLibraryInfoRecordSizes) return 0;
  if (!buffer || size < kLibraryInfoSize) return 0;
  ZeroBytes(buffer, static_cast<SIZE_T>(size));
  if (kind == kLibraryInfoVersion) {
    WideToNarrowLatin(kLibraryVersionText, reinterpret_cast<LPSTR>(buffer), size);
    return 1;
  }
  for (const SizeSlot& slot : kSizeSlots) CopyBytes(buffer + slot.offset, &slot.value, sizeof(slot.value));
  return 1;
}
