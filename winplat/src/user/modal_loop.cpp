#include "user/modal_loop.h"

#include <winplat/dialog_control.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "kernel/thread_state.h"
#include "ui_agent/ui_log.h"
#include "user/dialog_rules.h"
#include "user/dialog_state.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

constexpr DWORD kDefaultGuardMs = 60000;
std::atomic<DWORD> g_guard_ms{kDefaultGuardMs};

struct Registry {
  std::mutex lock;
  std::vector<ShownDialog> open;
  DialogObserver observer;
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

// Lists the run while it lasts.
class Listed {
 public:
  explicit Listed(const ShownDialog& d) : hwnd_(d.hwnd) {
    std::lock_guard g(registry().lock);
    registry().open.push_back(d);
  }
  ~Listed() {
    std::lock_guard g(registry().lock);
    std::erase_if(registry().open, [&](const ShownDialog& d) { return d.hwnd == hwnd_; });
  }

 private:
  HWND hwnd_;
};

// The top-level window that owns the run, when it is enabled.
HWND enabled_root(HWND owner) {
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  return root && IsWindowEnabled(root) ? root : nullptr;
}

// Disables the owner for the run and gives it back its state after: enabled, and active again with the
// focus (a dialog owner hands it on to the control that had it before the run).
class OwnerDisabled {
 public:
  OwnerDisabled(HWND owner, HWND window) : owner_(enabled_root(owner)), window_(window) {
    if (owner_) EnableWindow(owner_, FALSE);
  }
  ~OwnerDisabled() {
    if (!owner_ || !IsWindow(owner_)) return;
    EnableWindow(owner_, TRUE);
    // The focus is per thread: an owner of another thread keeps its own.
    if (GetWindowThreadProcessId(owner_, nullptr) != GetCurrentThreadId()) return;
    HWND focus = GetFocus();
    if (!focus || focus == window_ || IsChild(window_, focus)) SetFocus(owner_);
  }

 private:
  HWND owner_;
  HWND window_;
};

void record_unanswered(const ModalSubject& s) {
  ui_agent::append_ui_log(machine::identity().session, {{"kind", s.kind},
                                                         {"caption", to_utf8(s.caption)},
                                                         {"text", to_utf8(s.text)},
                                                         {"dialog", to_utf8(s.source)},
                                                         {"answer", "none"},
                                                         {"by", "unanswered"}});
}

// Reads and dispatches what is there; false once WM_QUIT came. The thread's message filters see each
// message first (`filter`: MSGF_DIALOGBOX or MSGF_MESSAGEBOX) and may keep it from the dialog.
bool drain(HWND window, bool is_dialog, int filter, const std::function<bool()>& done) {
  MSG m;
  while (!done() && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    if (CallMsgFilterW(&m, filter)) continue;
    if (is_dialog && IsDialogMessageW(window, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return true;
}

ShownDialog shown(HWND window, const ModalSubject& s) {
  return {window, kernel::current_thread_id(), s.kind, s.caption, s.text, s.source};
}

}  // namespace

DWORD modal_guard_ms() { return g_guard_ms.load(); }

bool observe(HWND window, const ModalSubject& subject) {
  DialogObserver observer;
  {
    std::lock_guard g(registry().lock);
    observer = registry().observer;
  }
  return observer && observer(shown(window, subject));
}

ModalOutcome run_modal_loop(HWND window, HWND owner, const ModalSubject& subject, const std::function<bool()>& done,
                            const std::function<INT_PTR()>& result, const ShownStep& on_shown) {
  ModalOutcome out;
  Listed listed(shown(window, subject));
  OwnerDisabled disabled(owner, window);
  ShowWindow(window, SW_SHOWNORMAL);
  const uint64_t start = now_ms();
  ModalPlan plan;
  if (on_shown) on_shown(plan);
  const bool is_dialog = dialog_of(window) != nullptr;
  const int filter = subject.kind == "messagebox" ? MSGF_MESSAGEBOX : MSGF_DIALOGBOX;
  const uint64_t guard = std::max<uint64_t>(plan.guard_ms, modal_guard_ms());
  std::optional<uint64_t> due;
  if (plan.end_after_ms) due = *plan.end_after_ms;
  for (;;) {
    if (!drain(window, is_dialog, filter, done)) {
      out.quit = true;
      break;
    }
    if (done() || !IsWindow(window)) break;
    uint64_t waited = now_ms() - start;
    if (due && waited >= *due) {
      EndDialog(window, plan.end_result);
      due.reset();
      continue;
    }
    if (waited >= guard) {
      record_unanswered(subject);
      out.unanswered = true;
      return out;
    }
    InputWait how;
    how.ms = static_cast<DWORD>(std::min(guard, due.value_or(guard)) - waited);
    wait_for_input(how);
  }
  if (done()) out.result = result();
  return out;
}

ModalOutcome run_modal(HWND dlg, HWND owner, const ModalSubject& subject, const ShownStep& on_shown) {
  auto ds = dialog_of(dlg);
  // EndDialog may come from another thread: its flags are read under the lock.
  auto done = [&] {
    auto lock = kernel::lock_dispatcher();
    return !ds || ds->ended;
  };
  auto result = [&] {
    auto lock = kernel::lock_dispatcher();
    return ds ? ds->result : INT_PTR{-1};
  };
  return run_modal_loop(dlg, owner, subject, done, result, on_shown);
}

ModalOutcome run_modal(HWND dlg, HWND owner) {
  ModalSubject subject;
  if (auto ds = dialog_of(dlg)) subject.source = ds->source;
  subject.caption.resize(static_cast<size_t>(std::max(0, GetWindowTextLengthW(dlg))) + 1);
  subject.caption.resize(static_cast<size_t>(std::max(
      0, GetWindowTextW(dlg, reinterpret_cast<LPWSTR>(subject.caption.data()), static_cast<int>(subject.caption.size())))));
  subject.text = static_texts(dlg);
  std::string by = "program";
  ModalOutcome out = run_modal(dlg, owner, subject, [&](ModalPlan& plan) {
    if (observe(dlg, subject))
      by = "observer";
    else if (auto rule = answer_by_rules(dlg, subject, plan))
      by = "rule " + std::to_string(*rule);
  });
  if (!out.unanswered) record_dialog_end(subject, out.result, by);
  return out;
}

}  // namespace winplat::user

namespace winplat {

void SetDialogObserver(DialogObserver observer) {
  std::lock_guard g(user::registry().lock);
  user::registry().observer = std::move(observer);
}

void SetDialogGuard(DWORD simulated_ms) { user::g_guard_ms = simulated_ms ? simulated_ms : user::kDefaultGuardMs; }

std::vector<ShownDialog> OpenModalDialogs() {
  std::lock_guard g(user::registry().lock);
  return user::registry().open;
}

}  // namespace winplat
