// The two callbacks of the common property-sheet library. The sheets themselves (the context, its
// pages and the result) are built behind these names.
#pragma once
#include <windows.h>
#include <compstui.h>

LONG DocumentSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam);
LONG DeviceSheetCallback(PPROPSHEETUI_INFO info, LPARAM lParam);
