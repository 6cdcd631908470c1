// The work block (halftone tables, reserved area, output region) and the work buffers.
#include <iterator>
#include <numeric>

#include "driver/gdi/halftone_patterns.h"
#include "driver/gdi/surface_layout.h"
#include "driver/gdi/surface_objects.h"

namespace {

constexpr UINT32 kOutputRegionBytes =
    static_cast<UINT32>(RoundUpDiv(kOutputCapacity + kOutputDataOffset, 1, kOutputRegionSize));
constexpr UINT32 kRegionSizes[kWorkRegionCount] = {kHalftoneTableBytes, kHalftoneTableBytes, kReservedRegionBytes,
                                                   kOutputRegionBytes};
static_assert(std::accumulate(std::begin(kRegionSizes), std::end(kRegionSizes), 0u) == 458752);

}  // namespace

bool AllocateWorkBlock(PDEV* p) {
  UINT32 total = std::accumulate(std::begin(kRegionSizes), std::end(kRegionSizes), 0u);
  auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (!block) return false;
  p->work.block = block;
  for (int i = 0; i < kWorkRegionCount; ++i) {
    p->work.regions[i] = block;
    p->work.sizes[i] = kRegionSizes[i];
    block += kRegionSizes[i];
  }
  p->out.region = p->work.regions[kRegionOutput];
  p->out.capacity = kOutputCapacity;
  p->out.fill = 0;
  // Both tables come from the first pattern: the dither table gives A and B the same method.
  const HALFTONE_METHOD& m = p->halftonePatterns[0];
  for (int table : {kRegionHalftoneA, kRegionHalftoneB})
    BuildHalftoneTable({p->work.regions[table], p->work.sizes[table]}, m.pattern, m.type);
  return true;
}

bool AllocateWorkBuffers(PDEV* p) {
  for (int i = 0; i < kWorkBufferSlots; ++i) {
    if (p->workBuffers[i]) continue;
    p->workBufferSizes[i] = p->workBufferPlan[i];
    if (!p->workBufferSizes[i]) continue;
    p->workBuffers[i] = static_cast<BYTE*>(GlobalAlloc(GPTR, p->workBufferSizes[i]));
    if (!p->workBuffers[i]) return false;
  }
  return true;
}

void FreeWorkBuffers(PDEV* p) {
  for (int i = 0; i < kWorkBufferSlots; ++i) {
    if (p->workBuffers[i]) GlobalFree(p->workBuffers[i]);
    p->workBuffers[i] = nullptr;
    p->workBufferSizes[i] = 0;
  }
}

BYTE* WorkRegion(const PDEV* p, int index) {
  return IsValidPdev(p) && index >= 0 && index < kWorkRegionSlots ? p->work.regions[index] : nullptr;
}

UINT32 WorkRegionSize(const PDEV* p, int index) {
  return IsValidPdev(p) && index >= 0 && index < kWorkRegionSlots ? p->work.sizes[index] : 0;
}
