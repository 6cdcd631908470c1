// The graphics page's own operations beside its procedure (GraphicsPageProc, page_procedures.h): the
// controls filled from a DEVMODE, and the density written as the model shows it.
#pragma once
#include <windows.h>

#include "driver/common/private_devmode.h"

// Every control of the page from the DEVMODE: resolution, threshold, density, the priority check,
// the dithering radio button, and the threshold controls enabled only for black-and-white mode.
void FillGraphicsPage(const DEVMODE_BUFFER* devMode, HWND page);
// The density into 220: model A signed ("-2", "±0", "+3"), model B plain ("-2", "0", "3").
void ShowDensityText(HWND page, int value);
