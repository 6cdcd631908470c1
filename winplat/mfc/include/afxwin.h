// The application framework: command targets with message maps, windows, dialogs, controls, threads
// and the application object. A program defines one CWinApp-derived global object; the framework's
// entry (library winplat_mfc_main) runs its InitInstance, Run and ExitInstance.
#pragma once
#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "afx_msgmap.h"
#include "afx_string.h"

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // The handler of the message in this object's maps (most derived first); FALSE when none.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
};

class CMenu {
 public:
  HMENU m_hMenu = nullptr;
  UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
};

class CDataExchange;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }  // NOLINT(google-explicit-constructor)

  // A window of the framework's own class (nullptr class name) or of a registered class.
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();
  // Binds this object to a window made elsewhere (no subclassing); Detach gives it back.
  BOOL Attach(HWND hwnd);
  HWND Detach();
  static CWnd* FromHandlePermanent(HWND hwnd);
  static CWnd* GetDesktopWindow();

  // The wrapper of a child control, owned by this window until it is detached.
  CWnd* GetDlgItem(int id);
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& out) const;
  void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HICON SetIcon(HICON icon, BOOL big);
  CMenu* GetSystemMenu(BOOL revert);
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // The window procedure's work: the message maps, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void DoDataExchange(CDataExchange* /*dx*/) {}
  // A message a modal dialog's loop took for this window or one of its children, before the dialog
  // handles it; TRUE keeps it from the dialog.
  virtual BOOL PreTranslateMessage(MSG* /*msg*/) { return FALSE; }
  virtual void PostNcDestroy() {}

  static LRESULT CALLBACK FrameworkWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // A control object of this dialog that DDX_Control bound; it lets go of its window with this one.
  void BindControl(CWnd& control, HWND hwnd);

 protected:
  // The window is gone: the handle map, the bound controls and the child wrappers let go of it.
  void OnFinalMessage();
  bool owned_ = false;  // made by the framework, destroyed with the object

 private:
  std::map<HWND, std::unique_ptr<CWnd>> children_;
  std::vector<CWnd*> bound_;
  CMenu system_menu_;
};

class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
  void SetCheck(int check) { ::SendMessageW(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
};

class CStatic : public CWnd {};

class CListBox : public CWnd {
 public:
  int AddString(LPCWSTR text);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  void GetText(int index, CString& out) const;
  void ResetContent();
};

class CProgressCtrl : public CWnd {
 public:
  void SetRange32(int low, int high);
  int SetPos(int pos);
  int GetPos() const;
};

// The direction of a data exchange and the dialog it is for.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  BOOL m_bFailed = FALSE;
};

// Binds a control object to the dialog's item; a missing item fails the exchange.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

  // The result of EndDialog; -1 when the dialog cannot be made (its template does not exist).
  virtual INT_PTR DoModal();
  // A modeless dialog; FALSE when it cannot be made.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  UINT m_nIDHelp;
  CWnd* m_pParentWnd;

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  static INT_PTR CALLBACK FrameworkDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
};

class CWinThread : public CCmdTarget {
 public:
  CWinThread() = default;
  ~CWinThread() override;

  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  // Deletes the object (and closes the thread handle) when the thread ends.
  BOOL m_bAutoDelete = TRUE;
  CWnd* m_pMainWnd = nullptr;

  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  // Starts the thread of this object (CREATE_SUSPENDED: waiting for ResumeThread); it runs InitInstance,
  // then Run when that returned TRUE, else ExitInstance.
  BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
  virtual BOOL InitInstance() { return TRUE; }
  // The message loop of the thread until WM_QUIT; then ExitInstance.
  virtual int Run();
  virtual int ExitInstance();
  // The thread's work: the worker's procedure (AfxBeginThread), else the object's own start and run.
  UINT RunProc() { return proc_ ? proc_(param_) : static_cast<UINT>(InitInstance() ? Run() : ExitInstance()); }

 protected:
  int exit_code_ = 0;
  friend CWinThread* AfxBeginThread(UINT (*)(LPVOID), LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
  UINT (*proc_)(LPVOID) = nullptr;
  LPVOID param_ = nullptr;
};

using AFX_THREADPROC = UINT (*)(LPVOID);
// A worker thread running proc(param); nullptr when it cannot be started. CREATE_SUSPENDED leaves it
// waiting for ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

class CWinApp : public CWinThread {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;
  LPCWSTR m_pszAppName;
  void OnHelp() {}

  DECLARE_MESSAGE_MAP()
};

// The program's one application object.
CWinApp* AfxGetApp();

// A message box owned by the application's main window, captioned with the application name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
