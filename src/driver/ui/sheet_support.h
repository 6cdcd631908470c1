// What the driver's pages call on their sheet: apply it, and report a change of their controls.
#pragma once
#include <windows.h>

#include "driver/ui/ui_context.h"

// Asks the library to set the sheet's result to OK through page 0's registration; TRUE when it did.
BOOL ApplySheetResult(UI_CONTEXT* context);
// TRUE when the sheet's first page is one of the driver's dialog pages.
BOOL IsOwnPageSheet(const UI_CONTEXT* context);
// Tell the sheet (the page's parent) that the page changed, or is unchanged again; both return 1.
LRESULT MarkPageChanged(HWND page);
LRESULT MarkPageUnchanged(HWND page);
