#include "afxwin.h"

namespace {

HWND Item(CDataExchange* dx, int id) {
  HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!item) dx->m_bFailed = TRUE;
  return item;
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  if (HWND item = Item(dx, id)) dx->m_pDlgWnd->BindControl(control, item);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND item = Item(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0));
  } else {
    ::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND item = Item(dx, id);
  if (!item) return;
  if (dx->m_bSaveAndValidate) {
    CWnd view;
    view.m_hWnd = item;
    view.GetWindowText(value);
    view.m_hWnd = nullptr;
  } else {
    ::SetWindowTextW(item, value);
  }
}
