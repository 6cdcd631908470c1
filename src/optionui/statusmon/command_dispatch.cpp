// The command table: every code the language monitor sends and what the window does for it.
#include "command_record.h"
#include "identity.h"
#include "main_wnd.h"
#include "model_traits.h"
#include "progress_dialogs.h"
#include "res/statusmon_res.h"
#include "statusmon_messages.h"
#include "workers.h"

namespace {

constexpr DWORD kReadyWaitMs = 10000;
constexpr DWORD kWorkerEndWaitMs = 10000;

DWORD P(const LMUI_COMMAND& c, int i) { return c.body.params[i]; }

void FillIdentity(LMUI_RESULT& answer) {
  ComputerName(answer.computerName);
  SessionUser(answer.userName);
  answer.identityValid = 1;
}

// The handle is closed after at most 10 seconds even if the thread still runs; closing does not
// end it. Nulling the caller's handle makes a second call do nothing.
void WaitAndClose(HANDLE& worker) {
  if (!worker) return;
  WaitForSingleObject(worker, kWorkerEndWaitMs);
  CloseHandle(worker);
  worker = nullptr;
}

// A question: the worker runs and the command waits for its end.
void RunQuestion(UINT (*proc)(LPVOID), const Job& job) {
  HANDLE worker = StartWorker(proc, job);
  // With no worker the job keeps its initial values, and the caller answers with those.
  if (!worker) return;
  WaitForSingleObject(worker, INFINITE);  // the modal run's own guard ends a dialog nobody answers
  CloseHandle(worker);
}

}  // namespace

void CMainWnd::Dispatch(const LMUI_COMMAND& c, LMUI_RESULT& answer) {
  switch (c.code) {
    case LMUI_CMD_PING:
      answer.result = 1;
      return;
    case LMUI_CMD_GET_USER: {
      LMUI_USER_RESULT user{};
      user.ok = ComputerName(user.computerName) && SessionUser(user.userName) ? 1 : 0;
      // The user record is copied over the whole answer, so both must have the same size.
      static_assert(sizeof user == sizeof answer);
      CopyMemory(&answer, &user, sizeof user);
      return;
    }
    case LMUI_CMD_ENABLE_STOP:
    case LMUI_CMD_GET_STOP:
    case LMUI_CMD_SET_PRINTED_COUNT:
    case LMUI_CMD_SET_PRINT_MODE:
      DispatchPrinting(c, answer);
      return;
    case LMUI_CMD_START_VIEWER:
    case LMUI_CMD_VIEWER_SEND:
    case LMUI_CMD_VIEWER_GET_VALUE:
    case LMUI_CMD_VIEWER_NOTIFY:
    case LMUI_CMD_VIEWER_GET_DONE:
      DispatchViewer(c, answer);
      return;
    case LMUI_CMD_CLOSE:
      CloseAll();
      // Posted rather than sent, so the command is answered without waiting for the quit to be
      // handled.
      PostMessage(WM_LMUI_QUIT);
      answer.result = 1;
      return;
    default:
      DispatchDialogs(c, answer);
      return;
  }
}

void CMainWnd::DispatchDialogs(const LMUI_COMMAND& c, LMUI_RESULT& answer) {
  const DWORD code = c.code;
  const bool model_a_only = code == LMUI_CMD_CONFIRM_WINDER || code == LMUI_CMD_SHOW_PRINTING_REVERSE;
  if (model_a_only && !kModel.winder_question) return;
  // Codes in the gaps, such as 4 or 14, return below before the title or the answer is touched.
  const bool known = (code >= 1 && code <= 3) || code == 5 || (code >= 10 && code <= 13) || code == 15 ||
                     (code >= 22 && code <= 24) || (code >= 26 && code <= 28);
  if (!known) return;
  // A title that does not end inside its field is not a command this window takes.
  if (code != LMUI_CMD_SHOW_DAKOKU_PRINT && !CopyTitle(c)) return;
  // Set ahead of the work; a message box whose text does not end sets it back to 0.
  answer.result = 1;
  switch (code) {
    case LMUI_CMD_MESSAGE_BOX:
    case LMUI_CMD_MESSAGE_BOX_FORCE:
      MessageBox(c, answer, code == LMUI_CMD_MESSAGE_BOX_FORCE);
      return;
    case LMUI_CMD_CONFIRM_TAPE:
      ConfirmTape(c, answer, IDD_TAPE_CHECK, {P(c, 0), P(c, 1), P(c, 2), P(c, 3), 0});
      return;
    case LMUI_CMD_CONFIRM_TAPE_LOW:
      // The third parameter goes into the fifth value, and the third and fourth stay 0.
      ConfirmTape(c, answer, IDD_TAPE_CHECK_LOW, {P(c, 0), P(c, 1), 0, 0, P(c, 2)});
      return;
    case LMUI_CMD_SHOW_FEED:
    case LMUI_CMD_SHOW_CLEANING:
      ShowFeed(c, code);
      return;
    case LMUI_CMD_SHOW_PRINTING:
    case LMUI_CMD_SHOW_PRINTING_EX:
    case LMUI_CMD_SHOW_PRINTING_REVERSE:
      // The count is kept for a later LMUI_CMD_SHOW_PRINTING_ALT, which takes none from its own
      // command and also reuses the last progress code.
      printed_count_ = P(c, 1);
      alternative_printing_ = 0;
      ShowPrinting(code, false);
      return;
    case LMUI_CMD_SHOW_PRINTING_ALT:
      ShowPrinting(last_progress_code_, true);
      return;
    case LMUI_CMD_CONFIRM_DAKOKU:
      ConfirmCheck(answer, IDD_STAMP_CHECK);
      return;
    case LMUI_CMD_CONFIRM_SUMIJI:
      ConfirmCheck(answer, IDD_INK_CHECK);
      return;
    case LMUI_CMD_SHOW_DAKOKU_PRINT:
      // The title of this command is not copied, so the stamping dialog gets the title of the last
      // command that passed CopyTitle.
      ClosePrinting();
      ShowStamping();
      return;
    case LMUI_CMD_CONFIRM_REPRINT:
    case LMUI_CMD_CONFIRM_WINDER:
      AskAnswer(c, answer, code == LMUI_CMD_CONFIRM_WINDER);
      return;
    default:
      answer.result = 0;
      return;
  }
}

void CMainWnd::DispatchPrinting(const LMUI_COMMAND& c, LMUI_RESULT& answer) {
  // The result stays 1 even when no printing dialog is open and nothing is sent.
  answer.result = 1;
  switch (c.code) {
    case LMUI_CMD_ENABLE_STOP:
      SendToDialog(kPrinting, WM_LMUI_ENABLE_STOP, c.head.values[0]);
      return;
    case LMUI_CMD_GET_STOP: {
      // The lock stays held while the dialog is asked, so the slot cannot be cleared between the
      // null check and the call.
      std::lock_guard<std::mutex> hold(lock_);
      auto* printing = static_cast<CPrinting*>(slots_[kPrinting].dialog);
      answer.value = printing && printing->StopPressed() ? 1 : 0;
      return;
    }
    case LMUI_CMD_SET_PRINTED_COUNT:
      SendToDialog(kPrinting, WM_PRINTING_SET_COUNT, c.head.values[0]);
      return;
    default:
      SendToDialog(kPrinting, WM_PRINTING_SET_MODE, c.head.values[0]);
      return;
  }
}

bool CMainWnd::CopyTitle(const LMUI_COMMAND& c) {
  // The check comes first because the assignment reads up to a terminator; on failure the previous
  // title_ stays.
  if (!TitleEnds(c)) return false;
  title_ = c.head.title;
  return true;
}

void CMainWnd::MessageBox(const LMUI_COMMAND& c, LMUI_RESULT& answer, bool force) {
  if (!TextEnds(c)) {
    answer.result = 0;
    return;
  }
  force_foreground_ = force ? 1 : 0;
  message_text_ = c.body.text;
  message_type_ = c.style;
  HWND feed = nullptr;
  {
    // Just the handle is copied under the lock. The box may stay open for long, and holding lock_
    // meanwhile would block every other user of the slots.
    std::lock_guard<std::mutex> hold(lock_);
    feed = slots_[kFeed].hwnd;
  }
  if (feed) {
    // An open feed dialog owns the box, which then runs on this thread; without one a worker shows
    // it.
    dialog_result_ = MessageBoxW(feed, message_text_, title_, message_type_);
  } else {
    auto job = std::make_shared<WorkerJob>();
    job->wnd = this;
    job->title = title_;
    job->text = message_text_;
    job->type = message_type_;
    job->owned_by_foreground = AnyProgressWorker();
    RunQuestion(&MessageBoxThreadProc, job);
    dialog_result_ = static_cast<int>(job->result);
  }
  answer.value = static_cast<DWORD>(dialog_result_);
}

void CMainWnd::ConfirmTape(const LMUI_COMMAND&, LMUI_RESULT& answer, UINT templ, const TapeCheckValues& v) {
  auto job = std::make_shared<WorkerJob>();
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  job->templ = templ;
  job->tape = v;
  RunQuestion(&TapeCheckThreadProc, job);
  dialog_result_ = static_cast<int>(job->result);
  check_value_ = job->check;
  answer.value = static_cast<DWORD>(dialog_result_);
  // Only a check value of 1 adds the identity here, while ConfirmCheck adds it for any value but
  // 0.
  if (check_value_ == 1) FillIdentity(answer);
}

void CMainWnd::ConfirmCheck(LMUI_RESULT& answer, UINT templ) {
  auto job = std::make_shared<WorkerJob>();
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  RunQuestion(templ == IDD_STAMP_CHECK ? &DakokuCheckThreadProc : &SumijiCheckThreadProc, job);
  dialog_result_ = static_cast<int>(job->result);
  check_value_ = job->check;
  answer.value = static_cast<DWORD>(dialog_result_);
  if (check_value_ != 0) FillIdentity(answer);
}

void CMainWnd::AskAnswer(const LMUI_COMMAND& c, LMUI_RESULT& answer, bool winder) {
  // Waits for the printing worker too, for up to 10 seconds, so its dialog is normally gone before
  // the question appears.
  ClosePrinting();
  auto job = std::make_shared<WorkerJob>();
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  // The winder question takes no page from its command: after a reprint question for page 3 it is
  // given 3 as well.
  if (!winder) question_page_ = P(c, 0);
  job->page = question_page_;
  RunQuestion(winder ? &WinderConfirmThreadProc : &ReprintConfirmThreadProc, job);
  answer.value = job->answer;
}

void CMainWnd::ShowFeed(const LMUI_COMMAND& c, DWORD progress_code) {
  feed_cut_ = P(c, 0);
  last_progress_code_ = progress_code;
  if (P(c, 1) != 0) {
    // Must come before the lock: SendToDialog takes lock_ itself, and a std::mutex cannot be
    // locked twice by one thread. The worker handle stays in the slot for StartProgress or
    // CloseAll to close.
    SendToDialog(kFeed, WM_LMUI_CLOSE_DIALOG, 0);
    std::lock_guard<std::mutex> hold(lock_);
    slots_[kFeed].dialog = nullptr;
    slots_[kFeed].hwnd = nullptr;
    return;
  }
  auto job = std::make_shared<WorkerJob>();
  job->templ = progress_code == LMUI_CMD_SHOW_CLEANING ? IDD_CLEANING : feed_cut_ == 1 ? IDD_FEED_CUT : IDD_FEED;
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  // The address of the shared pointer passes as LPVOID; StartProgress uses it before it returns,
  // while job is still alive.
  StartProgress(kFeed, &FeedDialogThreadProc, &job);
}

void CMainWnd::ShowPrinting(DWORD progress_code, bool alternative) {
  if (alternative) {
    alternative_printing_ = 1;
  } else {
    last_progress_code_ = progress_code;
  }
  auto job = std::make_shared<WorkerJob>();
  // Reverse on a model with print_modes takes the extended template and the reverse mode; without
  // print_modes it falls back to the other templates in normal mode. An extended code also wins
  // over the alternative template.
  const bool ex = progress_code == LMUI_CMD_SHOW_PRINTING_EX ||
                  (kModel.print_modes && progress_code == LMUI_CMD_SHOW_PRINTING_REVERSE);
  job->templ = ex ? IDD_PRINTING_EX : alternative_printing_ == 1 ? IDD_PRINTING_ALT : IDD_PRINTING;
  job->printed = printed_count_;
  job->mode = kModel.print_modes && progress_code == LMUI_CMD_SHOW_PRINTING_REVERSE ? kPrintModeReverse
                                                                                    : kPrintModeNormal;
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  StartProgress(kPrinting, &PrintingDialogThreadProc, &job);
}

void CMainWnd::ShowStamping() {
  auto job = std::make_shared<WorkerJob>();
  job->wnd = this;
  job->title = title_;
  job->icon = icon_;
  StartProgress(kStamping, &DakokuPrintThreadProc, &job);
}

// The command is answered once the dialog is open (or could not be made), so a close that follows
// at once finds it.
void CMainWnd::StartProgress(Kind kind, UINT (*proc)(LPVOID), LPVOID job_param) {
  const Job& job = *static_cast<Job*>(job_param);
  HANDLE worker = StartWorker(proc, job);
  if (!worker) return;
  WaitForSingleObject(job->ready, kReadyWaitMs);
  ProgressSlot& slot = slots_[kind];
  // Replaces the previous worker without waiting for it; closing the handle leaves a thread that
  // still runs running.
  if (slot.worker) CloseHandle(slot.worker);
  slot.worker = worker;
}

void CMainWnd::SendToDialog(Kind kind, UINT message, WPARAM wParam) {
  HWND hwnd = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    hwnd = slots_[kind].hwnd;
  }
  // Sent without the lock, because SendMessageW waits for the dialog's thread, which could never
  // go on if it needed lock_ meanwhile.
  if (hwnd) SendMessageW(hwnd, message, wParam, 0);
}

// Ends the printing dialog and waits for its worker only.
bool CMainWnd::ClosePrinting() {
  SendToDialog(kPrinting, WM_LMUI_CLOSE_DIALOG, 0);
  {
    std::lock_guard<std::mutex> hold(lock_);
    slots_[kPrinting].dialog = nullptr;
    slots_[kPrinting].hwnd = nullptr;
  }
  WaitAndClose(slots_[kPrinting].worker);
  return true;
}

void CMainWnd::CloseAll() {
  // Each dialog is told to close before the first wait begins, so the workers can end side by
  // side. The lock is released at the end of each pass, before SendToDialog takes it again.
  for (int kind = 0; kind < kKinds; ++kind) {
    SendToDialog(static_cast<Kind>(kind), WM_LMUI_CLOSE_DIALOG, 0);
    std::lock_guard<std::mutex> hold(lock_);
    slots_[kind].dialog = nullptr;
    slots_[kind].hwnd = nullptr;
  }
  for (ProgressSlot& slot : slots_) WaitAndClose(slot.worker);
}
