// Where the walk over new data hands the preview its lines: a label starts a page, raster blocks add
// lines to it, the job end finishes it. Each is a no-op unless the job renders previews; false when the
// preview could not follow (its detail code is set).
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

bool PreviewStartLabel(LM_PORT_RECORD* port, DWORD lengthDots);
bool PreviewAddLines(LM_PORT_RECORD* port, const BYTE* rasterBlock);
bool PreviewFinishPage(LM_PORT_RECORD* port);
// The preview's line geometry from the loaded tape's row (all in dots).
void SetPreviewGeometry(LM_PORT_RECORD* port, DWORD printableDots, DWORD tapeDots, DWORD margin1, DWORD margin3);
