#include <mutex>

#include "afxwin.h"
#include "handle_map.h"

namespace {

constexpr const WCHAR* kDefaultClass = u"FrameworkWindow";

bool RegisterDefaultClass() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &CWnd::FrameworkWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.lpszClassName = kDefaultClass;
    registered = RegisterClassExW(&wc) != 0;
  });
  return registered;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() { return GetModuleHandleW(nullptr); }
HINSTANCE AfxGetResourceHandle() { return GetModuleHandleW(nullptr); }

CWnd::~CWnd() {
  if (m_hWnd && owned_ && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  if (m_hWnd) OnFinalMessage();
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  if (m_hWnd) return FALSE;
  if (!className) {
    if (!RegisterDefaultClass()) return FALSE;
    className = kDefaultClass;
  }
  winplat_mfc::CreatingWindow() = this;
  HWND hwnd = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), AfxGetInstanceHandle(), param);
  winplat_mfc::CreatingWindow() = nullptr;
  if (!hwnd) {
    m_hWnd = nullptr;
    return FALSE;
  }
  m_hWnd = hwnd;
  return TRUE;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::Attach(HWND hwnd) {
  if (m_hWnd || !hwnd) return FALSE;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (owned_) winplat_mfc::UnmapWindow(hwnd);
  owned_ = false;
  m_hWnd = nullptr;
  return hwnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return winplat_mfc::LookUpWindow(hwnd); }

// A window whose parent is the desktop is a top-level window: no parent handle.
CWnd* CWnd::GetDesktopWindow() {
  thread_local CWnd desktop;
  return &desktop;
}

CWnd* CWnd::GetDlgItem(int id) {
  HWND item = ::GetDlgItem(m_hWnd, id);
  if (!item) return nullptr;
  auto& slot = children_[item];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = item;
  }
  return slot.get();
}

void CWnd::GetWindowText(CString& out) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  std::u16string text(static_cast<size_t>(length > 0 ? length : 0) + 1, u'\0');
  const int got = ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  out = CString(std::move(text));
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                reinterpret_cast<LPARAM>(icon)));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) {
  system_menu_.m_hMenu = ::GetSystemMenu(m_hWnd, revert);
  return system_menu_.m_hMenu ? &system_menu_ : nullptr;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

void CWnd::BindControl(CWnd& control, HWND hwnd) {
  if (control.m_hWnd == hwnd) return;
  control.m_hWnd = hwnd;
  bound_.push_back(&control);
}

void CWnd::OnFinalMessage() {
  if (owned_) winplat_mfc::UnmapWindow(m_hWnd);
  owned_ = false;
  for (CWnd* control : bound_) control->m_hWnd = nullptr;
  bound_.clear();
  children_.clear();
  m_hWnd = nullptr;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (OnWndMsg(message, wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWnd::FrameworkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = winplat_mfc::LookUpWindow(hwnd);
  if (!self) {
    self = winplat_mfc::CreatingWindow();
    if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    winplat_mfc::CreatingWindow() = nullptr;
    self->m_hWnd = hwnd;
    self->owned_ = true;
    winplat_mfc::MapWindow(hwnd, self);
  }
  const LRESULT result = self->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->OnFinalMessage();
    self->PostNcDestroy();
  }
  return result;
}
