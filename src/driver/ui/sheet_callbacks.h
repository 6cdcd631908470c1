// The two callbacks of the common property-sheet library. The document callback also answers the
// platform's DEVMODE-only call (no sheet information), in which no sheet is shown; the sheets themselves
// (context, pages, result) are built behind these names.
#pragma once
#include <compstui.h>
#include <windows.h>

LONG DocumentSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam);
LONG DeviceSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam);
