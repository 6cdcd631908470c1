// Blanks the band bitmap before GDI draws the page or its next band into it.
#pragma once
#include <winddi.h>

// The record is the surface's dhpdev; nothing happens before the band bitmap exists.
void ResetBand(SURFOBJ* pso);
