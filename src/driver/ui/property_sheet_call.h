// The common property-sheet library, loaded by name for one modal sheet and freed after it.
#pragma once
#include <compstui.h>
#include <windows.h>

inline constexpr char16_t kPropertySheetLibrary[] = u"compstui.dll";

// Runs CommonPropertySheetUIW(owner, callback, header, &result) and answers the result the sheet
// stored; 0 when the library or its function cannot be found.
LONG RunPropertySheet(HWND owner, PFNPROPSHEETUI callback, LPARAM header);
