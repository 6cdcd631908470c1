#include "afxwin.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

namespace {

bool Matches(const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam) {
  if (e.message != message) return false;
  if (message != WM_COMMAND) return true;
  return e.code == HIWORD(wParam) && e.id == LOWORD(wParam);
}

}  // namespace

BOOL CCmdTarget::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message != 0; ++e) {
      if (!Matches(*e, message, wParam)) continue;
      const LRESULT r = e->call(this, wParam, lParam);
      if (result) *result = r;
      return TRUE;
    }
  }
  return FALSE;
}
