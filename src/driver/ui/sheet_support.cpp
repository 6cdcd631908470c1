#include "driver/ui/sheet_support.h"

#include <compstui.h>
#include <prsht.h>

#include "driver/common/os_version.h"

namespace {

LRESULT TellParent(HWND page, UINT message) {
  if (GetOsVersionCode() >= kOs2000) SendMessageW(GetParent(page), message, reinterpret_cast<WPARAM>(page), 0);
  return 1;
}

}  // namespace

BOOL IsOwnPageSheet(const UI_CONTEXT* c) { return c->pageCount > 0 && c->pages[0].kind == kPageDialog; }

BOOL ApplySheetResult(UI_CONTEXT* c) {
  if (!IsOwnPageSheet(c) || !c->pfnComPropSheet) return FALSE;
  LONG_PTR answer = c->pfnComPropSheet(c->hComPropSheet, CPSFUNC_SET_RESULT,
                                       static_cast<LPARAM>(c->registrations[0].handle), CPSUI_OK);
  return answer > 0 ? TRUE : FALSE;
}

LRESULT MarkPageChanged(HWND page) { return TellParent(page, PSM_CHANGED); }
LRESULT MarkPageUnchanged(HWND page) { return TellParent(page, PSM_UNCHANGED); }
