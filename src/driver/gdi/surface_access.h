// Small services of the drawing surface for the drawing hooks: where the engine draws, the first clip
// rectangle that meets an area, and scratch bitmaps.
#pragma once
#include <winddi.h>

#include "driver/gdi/pdev.h"

// The band bitmap's locked surface for a device surface of a valid record, unless the page is not drawn
// into the band bitmap (surface kind, or a band the loop repeats); else `pso` itself. Also stored in
// `*target` when given.
SURFOBJ* DrawingTarget(SURFOBJ* pso, SURFOBJ** target);

// For a complex clip: the first of its rectangles that meets `area` (right not left of left, bottom not
// above top), enumerating from the start unless `continueEnum`. False with an empty rectangle when none
// meets it or the clip is not complex.
bool FirstClipIntersection(CLIPOBJ* pco, const RECTL& area, bool continueEnum, RECTL* hit);

// Scratch bitmaps: pixel mode 0 one bit, 1 eight bits, 2 and 3 24 bits, rows aligned to 4 bytes.
// The byte size (0 for another mode), after filling in the aligned row bytes and line count.
UINT32 ScratchBitmapSize(BITMAP_DESC* d);
// The memory, all white (0xFF); false when the mode is unknown or the memory cannot be had.
bool AllocScratchBitmap(BITMAP_DESC* d);
// Frees the memory and clears the description.
void FreeScratchBitmap(BITMAP_DESC* d);
