/*
 * Runs one modal sheet through the common property-sheet library, which the scoped handle keeps
 * loaded until the sheet has closed; the result starts at 0 in case none is stored.
 */
#include "driver/ui/property_sheet_call.h"

#include "common/scoped_handles.h"

namespace {

using CommonPropertySheetFn = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

}  // namespace

LONG RunPropertySheet(HWND owner, PFNPROPSHEETUI callback, LPARAM header) {
  ScopedLibrary library(LoadLibraryW(kPropertySheetLibrary));
  if (!library) return 0;
  auto run = reinterpret_cast<CommonPropertySheetFn>(GetProcAddress(library.get(), "CommonPropertySheetUIW"));
  if (!run) return 0;
  DWORD result = 0;
  run(owner, callback, header, &result);
  return static_cast<LONG>(result);
}
