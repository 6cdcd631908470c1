// The worker threads: one per dialog or message box, each with its own caption hook.
#pragma once
#include <afxwin.h>

#include <memory>

#include "tape_check.h"

class CMainWnd;

// What one worker needs, copied from its command, and what it leaves.
struct WorkerJob {
  WorkerJob();
  ~WorkerJob();
  WorkerJob(const WorkerJob&) = delete;
  WorkerJob& operator=(const WorkerJob&) = delete;

  CMainWnd* wnd = nullptr;
  CString title;
  HICON icon = nullptr;
  UINT templ = 0;
  TapeCheckValues tape;
  DWORD printed = 0, mode = 0, page = 0;
  CString text;             // message box
  DWORD type = 0;           // message box
  bool owned_by_foreground = false;  // message box: a progress worker is held
  // Set once a progress dialog is open or could not be made.
  HANDLE ready = nullptr;

  INT_PTR result = 0;
  DWORD check = 0;
  DWORD answer = 0;
};

using Job = std::shared_ptr<WorkerJob>;

// Starts `proc` on a worker holding its own reference to the job; the thread handle, or nullptr.
HANDLE StartWorker(UINT (*proc)(LPVOID), const Job& job);

UINT FeedDialogThreadProc(LPVOID job);
UINT PrintingDialogThreadProc(LPVOID job);
UINT DakokuPrintThreadProc(LPVOID job);
UINT TapeCheckThreadProc(LPVOID job);
UINT DakokuCheckThreadProc(LPVOID job);
UINT SumijiCheckThreadProc(LPVOID job);
UINT ReprintConfirmThreadProc(LPVOID job);
UINT WinderConfirmThreadProc(LPVOID job);
UINT MessageBoxThreadProc(LPVOID job);
