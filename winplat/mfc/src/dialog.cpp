#include "afxwin.h"
#include "handle_map.h"

namespace {

// OK and Cancel reach the dialog's virtual handlers unless a derived map names them first.
class DialogCommands : public CDialog {
 public:
  static const AFX_MSGMAP* Map() {
    static const AFX_MSGMAP_ENTRY entries[] = {
        {WM_COMMAND, BN_CLICKED, IDOK, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
           static_cast<CDialog*>(t)->OnOK();
           return 0;
         }},
        {WM_COMMAND, BN_CLICKED, IDCANCEL, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {
           static_cast<CDialog*>(t)->OnCancel();
           return 0;
         }},
        {0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
  }
};

// While a thread runs modal dialogs, one message filter offers their messages to the framework's
// windows: the target first, then each parent up to its dialog.
struct ModalFilter {
  HHOOK hook = nullptr;
  int depth = 0;
};
thread_local ModalFilter t_filter;

LRESULT CALLBACK FilterModalMessage(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
      CWnd* wnd = CWnd::FromHandlePermanent(h);
      if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
      if (!(::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) break;
    }
  }
  return ::CallNextHookEx(t_filter.hook, code, wParam, lParam);
}

class ModalRun {
 public:
  ModalRun() {
    if (t_filter.depth++ == 0)
      t_filter.hook = ::SetWindowsHookExW(WH_MSGFILTER, &FilterModalMessage, nullptr, ::GetCurrentThreadId());
  }
  ~ModalRun() {
    if (--t_filter.depth == 0 && t_filter.hook) {
      ::UnhookWindowsHookEx(t_filter.hook);
      t_filter.hook = nullptr;
    }
  }
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;
};

}  // namespace

INT_PTR CDialog::DoModal() {
  if (m_hWnd) return -1;
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  ModalRun filter;
  return ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDHelp), parent, &FrameworkDialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_nIDHelp = templateId;
  if (parent) m_pParentWnd = parent;
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  return ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(templateId), owner, &FrameworkDialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  bool handled = OnWndMsg(message, wParam, lParam, &result) != FALSE;
  if (!handled && message == WM_COMMAND) {
    // The framework's own OK and Cancel, after the class's maps.
    for (const AFX_MSGMAP_ENTRY* e = DialogCommands::Map()->entries; e->message && !handled; ++e) {
      if (e->code == HIWORD(wParam) && e->id == LOWORD(wParam)) {
        result = e->call(this, wParam, lParam);
        handled = true;
      }
    }
  }
  if (!handled) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CALLBACK CDialog::FrameworkDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CDialog*>(lParam);
    if (!self) return FALSE;
    self->m_hWnd = hwnd;
    self->owned_ = true;
    winplat_mfc::MapWindow(hwnd, self);
    return self->OnInitDialog();
  }
  auto* self = static_cast<CDialog*>(winplat_mfc::LookUpWindow(hwnd));
  if (!self) return FALSE;
  const INT_PTR handled = self->Dispatch(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->OnFinalMessage();
    self->PostNcDestroy();
  }
  return handled;
}
