/*
 * Puts each dialog or message box on a thread of its own. StartWorker packs a thread procedure and
 * a shared job into a heap block, WorkerMain takes the block over, and the procedure builds its
 * dialog from the job's fields and leaves the outcome in the same job. Progress dialogs also
 * signal the job's event, while questions are only read from the job's result fields. Those fields
 * have no lock, so they are settled only once the thread has ended.
 */
#include "workers.h"

#include "caption_hooks.h"
#include "main_wnd.h"
#include "model_traits.h"
#include "progress_dialogs.h"
#include "question_dialogs.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"

namespace {

constexpr int kTries = 5;
constexpr DWORD kRetryPauseMs = 500;

// `param` points at the shared_ptr inside ThreadStart, not at the WorkerJob itself, so a thread
// procedure must be called with the address of a Job.
Job& Of(LPVOID param) { return *static_cast<Job*>(param); }

struct ThreadStart {
  UINT (*proc)(LPVOID);
  Job job;
};

DWORD WINAPI WorkerMain(LPVOID param) {
  // Owning the block from the first line frees it, and this thread's reference to the job, after
  // `proc` returns.
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
  return start->proc(&start->job);
}

// Runs a progress dialog: published while open, withdrawn before it goes away; `ready` is set once it
// is open or could not be made.
void RunProgress(WorkerJob& job, CStatusDialog& dialog, CMainWnd::Kind kind) {
  CaptionHook hook(job.wnd, job.title, false);
  dialog.on_open = [&job, kind](CStatusDialog* open) {
    // Publish comes before the event, so a thread woken by `ready` finds the dialog already
    // published.
    job.wnd->Publish(kind, open, open->m_hWnd);
    SetEvent(job.ready);
  };
  dialog.DoModal();
  job.wnd->Withdraw(kind, &dialog);
  // The event is manual-reset, so setting it again after a dialog that did open changes nothing.
  SetEvent(job.ready);
}

// Up to five tries, 500 ms after each failed one; -1 and no check after the fifth.
template <class Make>
void RunCheckQuestion(WorkerJob& job, Make make) {
  CaptionHook hook(job.wnd, job.title, false);
  job.result = -1;
  job.check = 0;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    // Each try gets a new dialog; the attempt number lets `make` choose a different owner.
    auto dialog = make(attempt);
    DWORD check = 0;
    const INT_PTR result = dialog->DoModalCheck(&check);
    if (result != -1) {
      job.result = result;
      job.check = check;
      return;
    }
    // The fifth failure pauses too, so five failures add 5 * 500 = 2500 ms before the worker ends.
    Sleep(kRetryPauseMs);
  }
}

void RunAnswer(WorkerJob& job, CAnswerQuestion& dialog) {
  CaptionHook hook(job.wnd, job.title, false);
  DWORD answer = 0;
  dialog.DoModalAnswer(&answer);
  job.answer = answer;
}

}  // namespace

WorkerJob::WorkerJob() : ready(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WorkerJob::~WorkerJob() {
  // Runs when the last reference goes, so a worker can still set the event after its starter has
  // dropped the job.
  if (ready) CloseHandle(ready);
}

HANDLE StartWorker(UINT (*proc)(LPVOID), const Job& job) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{proc, job});
  HANDLE thread = CreateThread(nullptr, 0, &WorkerMain, start.get(), 0, nullptr);
  // The worker may have finished and freed the block by now; release only forgets the pointer and
  // does not touch the block.
  if (thread) static_cast<void>(start.release());  // the thread owns it now
  return thread;
}

UINT FeedDialogThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CTapeFeed dialog(job.templ, job.icon, job.title);
  RunProgress(job, dialog, CMainWnd::kFeed);
  return 0;
}

UINT PrintingDialogThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CPrinting dialog(job.templ, job.icon, job.title, job.printed, job.mode);
  RunProgress(job, dialog, CMainWnd::kPrinting);
  return 0;
}

UINT DakokuPrintThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CDakokuPrint dialog(job.icon, job.title);
  RunProgress(job, dialog, CMainWnd::kStamping);
  return 0;
}

UINT TapeCheckThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  RunCheckQuestion(job, [&job](int) { return std::make_unique<CTapeCheck>(job.templ, job.icon, job.title, job.tape); });
  return 0;
}

namespace {

// Tries 1 to 3 are owned by the foreground window, tries 4 and 5 by none.
CWnd* OwnerForTry(int attempt, CWnd& holder) {
  // The holder may still wrap the window of the previous try, and a CWnd takes one handle at a
  // time.
  holder.Detach();
  if (attempt > 3) return nullptr;
  holder.Attach(GetForegroundWindow());
  return holder.m_hWnd ? &holder : nullptr;
}

}  // namespace

UINT DakokuCheckThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CWnd owner;
  RunCheckQuestion(job, [&](int attempt) {
    return std::make_unique<CDakokuCheck>(job.icon, job.title, OwnerForTry(attempt, owner));
  });
  // The window is borrowed: an MFC CWnd destroyed while still attached would try to destroy it.
  owner.Detach();
  return 0;
}

UINT SumijiCheckThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CWnd owner;
  RunCheckQuestion(job, [&](int attempt) {
    return std::make_unique<CSumijiCheck>(job.icon, job.title, OwnerForTry(attempt, owner));
  });
  owner.Detach();
  return 0;
}

UINT ReprintConfirmThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CReprintConfirm dialog(job.icon, job.title, job.page);
  RunAnswer(job, dialog);
  return 0;
}

UINT WinderConfirmThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CTWPrintConfirm dialog(job.icon, job.title);
  RunAnswer(job, dialog);
  return 0;
}

UINT MessageBoxThreadProc(LPVOID param) {
  WorkerJob& job = *Of(param);
  CaptionHook hook(job.wnd, job.title, true);
  job.result = 0;
  if (job.type & MB_SETFOREGROUND) {
    HWND owner = job.owned_by_foreground ? GetForegroundWindow() : nullptr;
    job.result = MessageBoxW(owner, job.text, job.title, job.type);
  }
  // 0 means either that the first box was not tried, for want of MB_SETFOREGROUND, or that it
  // failed; both lead to one box without an owner.
  if (job.result == 0) job.result = MessageBoxW(nullptr, job.text, job.title, job.type);
  return 0;
}
