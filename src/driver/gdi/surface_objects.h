// The drawing surface's objects and buffers: the band bitmap and device surface, the work block with
// the halftone tables and the output buffer, and the band sender's work buffer.
#pragma once
#include "driver/gdi/pdev.h"

// The hooks of the device surface: every drawing call comes to the driver first.
inline constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_PLGBLT | HOOK_TEXTOUT | HOOK_PAINT |
                                       HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO |
                                       HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_TRANSPARENTBLT |
                                       HOOK_ALPHABLEND | HOOK_GRADIENTFILL;
static_assert(kSurfaceHooks == 0x3A5FF);

// Regions of the work block.
enum WorkRegionSlot { kRegionHalftoneA, kRegionHalftoneB, kRegionReserved, kRegionOutput, kWorkRegionCount };
inline constexpr UINT32 kHalftoneTableBytes = 65536;
inline constexpr UINT32 kReservedRegionBytes = 262144;

// Band search, device surface, hooks and the banding mark. False when no band count gives a surface
// or the engine refuses the hooks or the mark; what was made stays in the record for the clean-up.
bool CreateSurfaceObjects(PDEV* p);
// The work block, its regions, the output buffer and both halftone tables.
bool AllocateWorkBlock(PDEV* p);
// Every work buffer that has a planned size and no memory yet, zero-filled.
bool AllocateWorkBuffers(PDEV* p);

// Each handle and pointer is cleared once freed, so a second call does nothing.
void FreeSurfaceObjects(PDEV* p);
void FreeWorkBuffers(PDEV* p);

// Region slot `index` (below 11) of a valid record; NULL or 0 otherwise.
BYTE* WorkRegion(const PDEV* p, int index);
UINT32 WorkRegionSize(const PDEV* p, int index);
