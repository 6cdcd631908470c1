// The hidden command window: takes the language monitor's commands from the runtime one at a time,
// shows the dialogs and message boxes on workers, relays to the preview viewer, and ends on close.
#pragma once
#include <afxwin.h>

#include <mutex>
#include <vector>

#include "common/lm_records.h"
#include "optionui/runtime/ou_server.h"
#include "tape_check.h"

class CTapeFeed;
class CPrinting;

// One queued window message for the viewer.
struct tagLMMSG {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
static_assert(sizeof(tagLMMSG) == 24 && offsetof(tagLMMSG, wParam) == 8 && offsetof(tagLMMSG, lParam) == 16);

// A progress dialog kind: its open dialog and the worker that runs it.
struct ProgressSlot {
  CStatusDialog* dialog = nullptr;  // set and cleared by the worker, under the window's lock
  HWND hwnd = nullptr;
  HANDLE worker = nullptr;  // not yet waited for
};

class CMainWnd : public CWnd {
 public:
  explicit CMainWnd(const CString& server_name);
  ~CMainWnd() override;

  BOOL CreateCommandWindow();
  // The title of the command being handled, for the hooks of its worker.
  const CString& Title() const { return title_; }
  bool IsFeedDialog(HWND hwnd);
  bool ForceForeground() const { return force_foreground_ != 0; }
  HICON Icon() const { return icon_; }

  // Workers publish and clear their dialog (only their own) under the lock.
  enum Kind { kFeed, kPrinting, kStamping, kKinds };
  void Publish(Kind kind, CStatusDialog* dialog, HWND hwnd);
  void Withdraw(Kind kind, CStatusDialog* dialog);

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  LRESULT OnRtouRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnQuit(WPARAM, LPARAM);
  LRESULT OnViewerWindow(WPARAM wParam, LPARAM);
  LRESULT OnViewerValue(WPARAM wParam, LPARAM);
  LRESULT OnViewerDone(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  friend struct CommandContext;
  void Dispatch(const LMUI_COMMAND& command, LMUI_RESULT& answer);
  void DispatchDialogs(const LMUI_COMMAND& command, LMUI_RESULT& answer);
  void DispatchViewer(const LMUI_COMMAND& command, LMUI_RESULT& answer);
  void DispatchPrinting(const LMUI_COMMAND& command, LMUI_RESULT& answer);

  bool CopyTitle(const LMUI_COMMAND& command);
  void MessageBox(const LMUI_COMMAND& command, LMUI_RESULT& answer, bool force);
  void ConfirmTape(const LMUI_COMMAND& command, LMUI_RESULT& answer, UINT templ, const TapeCheckValues& v);
  void ConfirmCheck(LMUI_RESULT& answer, UINT templ);
  void ShowFeed(const LMUI_COMMAND& command, DWORD progress_code);
  void ShowPrinting(DWORD progress_code, bool alternative);
  void ShowStamping();
  void AskAnswer(const LMUI_COMMAND& command, LMUI_RESULT& answer, bool winder);
  void StartProgress(Kind kind, UINT (*proc)(LPVOID), LPVOID job);
  void SendToDialog(Kind kind, UINT message, WPARAM wParam);
  bool ClosePrinting();
  void CloseAll();
  bool StartViewer(const LMUI_COMMAND& command);
  BOOL RelayToViewer(UINT message, WPARAM wParam, LPARAM lParam);
  bool AnyProgressWorker();

  // In the order the window holds them.
  HICON icon_ = nullptr;
  CString title_;
  CString message_text_;
  DWORD message_type_ = 0;
  int dialog_result_ = 0;
  DWORD check_value_ = 0;
  DWORD printed_count_ = 0;
  DWORD question_page_ = 0;
  DWORD force_foreground_ = 0;
  POU_SERVER_INFO server_ = nullptr;
  CString server_name_;
  DWORD feed_cut_ = 0;
  DWORD last_progress_code_ = 0;
  DWORD alternative_printing_ = 0;

  DWORD viewer_done_ = 0;
  HWND viewer_window_ = nullptr;
  HANDLE viewer_process_ = nullptr;
  DWORD viewer_value_ = 0;
  std::vector<tagLMMSG> viewer_queue_;

  std::mutex lock_;
  ProgressSlot slots_[kKinds];
};
