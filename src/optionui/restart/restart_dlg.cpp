/*
 * Drives repair runs from the dialog while a worker thread does the work. Both sides share one
 * RestartRun: StartRun clears it and takes the first readings before the thread exists, and
 * WM_RESTART_FINISHED brings control back to the UI thread for the second readings and the report.
 * Cancelling only raises a flag, so the dialog stays open until the worker has answered.
 */
#include "restart_dlg.h"

#include "confirm_dlg.h"
#include "process_finder.h"
#include "res/restart_res.h"
#include "service_state.h"
#include "status_list.h"

namespace {

constexpr WCHAR kTitle[] = u"Option UI Restart Tool";
constexpr DWORD kJoinMs = 10000;

CString Load(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(COrbOuRestartDlg, CDialog)
ON_MESSAGE(WM_RESTART_FINISHED, &COrbOuRestartDlg::OnRestartFinished)
END_MESSAGE_MAP()

COrbOuRestartDlg::COrbOuRestartDlg(RestartRun& run, CWnd* parent)
    : CDialog(IDD_ORBOURESTART_DIALOG, parent), run_(run) {
  icon_ = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

COrbOuRestartDlg::~COrbOuRestartDlg() { JoinWorker(); }

void COrbOuRestartDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_STATUS_LIST, status_);
}

// Escape does not end the tool: only Cancel and the close box do.
BOOL COrbOuRestartDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL COrbOuRestartDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  SetWindowText(kTitle);
  return TRUE;
}

// Apply.
void COrbOuRestartDlg::OnOK() {
  if (workerRunning_) return;
  CConfirmStartDlg confirm(this);
  if (confirm.DoModal() != IDOK) return;
  StartRun();
}

// Cancel and the close box: while a run is under way they only ask it to stop.
void COrbOuRestartDlg::OnCancel() {
  if (workerRunning_) {
    run_.cancelRequested = 1;
    return;
  }
  EndDialog(IDCANCEL);
}

void COrbOuRestartDlg::StartRun() {
  // The same RestartRun serves every Apply, so leftovers go first: an old managerStopped would add
  // the retry advice to a later cancellation.
  run_.cancelRequested = 0;
  run_.sessionCheckPassed = 0;
  run_.managerStopped = 0;
  run_.managerAfter = 0;
  run_.serviceStateAfter = 0;
  run_.RecordNoError();
  run_.managerBefore = ManagerProcessRuns() ? 1 : 0;
  run_.serviceStateBefore = ReadServiceState();
  FillStatusList(status_, run_, 1);
  auto worker = std::make_unique<CRestartProcThread>(run_, m_hWnd);
  // Created suspended, so worker_ already owns the object when the thread starts; if creation
  // fails, Apply stays enabled.
  if (!worker->CreateThread(CREATE_SUSPENDED)) return;
  worker_ = std::move(worker);
  worker_->ResumeThread();
  // Setting this after the resume is early enough: the worker's posted message is handled only
  // once this handler has returned to the message loop.
  workerRunning_ = true;
  if (CWnd* apply = GetDlgItem(IDOK)) apply->EnableWindow(FALSE);
}

// The worker posts its end as its last act; its thread is gone moments later.
void COrbOuRestartDlg::JoinWorker() {
  if (!worker_) return;
  if (::WaitForSingleObject(worker_->m_hThread, kJoinMs) != WAIT_OBJECT_0) {
    (void)worker_.release();  // still inside a call: left to the end of the process
    return;
  }
  // The object may be deleted only now that its thread has ended.
  worker_.reset();
}

LRESULT COrbOuRestartDlg::OnRestartFinished(WPARAM, LPARAM) {
  JoinWorker();
  run_.managerAfter = ManagerProcessRuns() ? 1 : 0;
  run_.serviceStateAfter = ReadServiceState();
  FillStatusList(status_, run_, 2);
  if (CWnd* apply = GetDlgItem(IDOK)) apply->EnableWindow(TRUE);
  workerRunning_ = false;
  Report();
  return 0;
}

void COrbOuRestartDlg::Report() {
  CString caption = AfxGetApp() ? CString(AfxGetApp()->m_pszAppName) : CString();
  // Cancellation is tested before failure because a cancelled wait in StopManager also records
  // kStepManagerStillRuns as failed.
  if (run_.cancelRequested) {
    CString text = Load(IDS_CANCELLED);
    // StopManager sets this flag and only a successful StartManager clears it, so here the manager
    // may still be down.
    if (run_.managerStopped & 1) {
      CString more;
      more.Format(u"\n%s", static_cast<LPCWSTR>(Load(IDS_RETRY_TOOL)));
      text += more;
    }
    ::MessageBoxW(m_hWnd, text, caption, MB_ICONWARNING);
    EndDialog(IDCANCEL);
    return;
  }
  // Success needs both the passed session check and no recorded failure; unlike a cancellation,
  // either result leaves the dialog open for another Apply.
  if (!run_.sessionCheckPassed || run_.Outcome().kind != kErrorKindNone) {
    ::MessageBoxW(m_hWnd, Load(IDS_FAILED), caption, MB_ICONWARNING);
    return;
  }
  ::MessageBoxW(m_hWnd, Load(run_.managerAfter ? IDS_DONE : IDS_MAY_NOT_RECOVER), caption, MB_ICONINFORMATION);
}
