// The page a DEVMODE describes for one orientation, and the resolution values of its resolution index.
#pragma once
#include "driver/gdi/pdev.h"

// Lengths from the tape row of the DEVMODE's paper code; dots at the dpi of its resolution index.
PAGE_GEOMETRY ComputePageGeometry(const PRIVATE_DEVMODE* dm, bool landscape);

struct RESOLUTION_VALUES {
  INT32 dpiX;
  INT32 dpiY;
  INT32 diagonal;
};
// -1 each for an index outside the model's resolution table.
RESOLUTION_VALUES ResolutionValues(int resolutionIndex);
