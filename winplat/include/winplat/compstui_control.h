// The common property-sheet library as tests see it: the sheets asked for and the answer they get.
// Not part of the Windows API. Shows no sheet and calls no callback: each call is recorded and answered.
#pragma once
#include <compstui.h>
#include <windows.h>

#include <vector>

namespace winplat {

struct PropertySheetCall {
  HWND owner;
  PFNPROPSHEETUI callback;
  LPARAM param;
  // The first bytes `param` pointed to during the call, as many as SetPropertySheetHeaderCopy asked for.
  std::vector<BYTE> header;
};

// The calls of CommonPropertySheetUIW in this process since the last clear, oldest first.
WINPLAT_EXPORT std::vector<PropertySheetCall> PropertySheetCalls();
// Forgets the calls and restores the answer: result 0 with the sheet cancelled (CPSUI_CANCEL).
WINPLAT_EXPORT void ClearPropertySheetCalls();
// What every later call returns, and the sheet result it stores in *pResult.
WINPLAT_EXPORT void SetPropertySheetAnswer(LONG result, DWORD sheet_result);
// Later calls also keep a copy of `bytes` bytes at `param` (a header the caller frees once the sheet is
// done); 0, the default after a clear, keeps none, for a param that is no pointer.
WINPLAT_EXPORT void SetPropertySheetHeaderCopy(size_t bytes);

}  // namespace winplat
