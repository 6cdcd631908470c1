// Solid and dithered fills with the driver's grey patterns, straight into the band bitmap's memory.
#pragma once
#include <winddi.h>

#include "driver/gdi/pdev.h"

// Fills left..right, top..bottom (all inclusive) of the record's band bitmap `pso` with the pattern of
// grey level `grey` from halftone table B, aligned to the bitmap's origin. Clipped to the band's
// drawn area; an empty rectangle draws nothing.
void FillGreyRect(const PDEV* p, SURFOBJ* pso, RECTL inclusive, int grey);
