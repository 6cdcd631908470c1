// The common property-sheet library as tests see it. Not part of the Windows API.
// Each call is recorded. It runs the caller's callback and shows the sheet of the pages the callback
// adds, unless the test chose an answer (SetPropertySheetAnswer): then the callback is not called and
// the call is answered as chosen.
#pragma once
#include <compstui.h>
#include <windows.h>

#include <string>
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
// What every later call returns, and the sheet result it stores in *pResult, without running the
// callback (until the next clear).
WINPLAT_EXPORT void SetPropertySheetAnswer(LONG result, DWORD sheet_result);
// Later calls also keep a copy of `bytes` bytes at `param` (a header the caller frees once the sheet is
// done); 0, the default after a clear, keeps none, for a param that is no pointer.
WINPLAT_EXPORT void SetPropertySheetHeaderCopy(size_t bytes);

// The steps of the sheets run since the last clear, oldest first: "reason <n> -> <answer>" for each
// callback call, "service <code> -> <answer>" for each service call, "sheet -> <PropertySheetW's answer>".
WINPLAT_EXPORT std::vector<std::string> PropertySheetSteps();

// The info header each run's callback filled in.
struct PropertySheetHeader {
  std::u16string title;
  WORD flags = 0;
  ULONG_PTR icon = 0;
  HWND parent = nullptr;
};
WINPLAT_EXPORT std::vector<PropertySheetHeader> PropertySheetHeaders();

// The service call with this code after `after` that succeed fails (NULL; code 3 also stores
// ERR_CPSUI_GETLASTERROR in its count), once. Cleared with the calls.
WINPLAT_EXPORT void FailPropertySheetService(UINT function, unsigned after = 0);

}  // namespace winplat
