// What the window manager keeps: classes, windows and one message queue per thread that uses them.
//
// All of it is guarded by the kernel's dispatcher lock, so a queue can take part in kernel waits
// (MsgWaitForMultipleObjects, a sender waiting for its reply) and a post or send wakes its reader in
// the same step. Window procedures always run with the lock released.
#pragma once
#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kernel/waitable.h"

namespace winplat::user {

using kernel::DispatcherLock;

// A thread that has not looked at its queue for this long, and is not waiting on it, is hung.
constexpr uint64_t kHungMs = 5000;

struct WindowClass {
  std::u16string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  size_t windows = 0;
  bool system = false;  // a built-in class every process has (controls, dialogs)
};

// What a dialog keeps beyond a window.
struct DialogState {
  HFONT font = nullptr;
  bool own_font = false;   // made from the template's DS_SETFONT, deleted with the dialog
  SIZE base{8, 16};        // dialog base units in pixels
  std::u16string source;   // the template's name or "#<id>"; empty for a dialog made in memory
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  WORD default_id = 0;
  HWND last_focus = nullptr;
};

struct Window {
  HWND handle = nullptr;
  DWORD tid = 0;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  std::u16string title;
  HWND parent = nullptr;  // NULL: top-level; HWND_MESSAGE: message-only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // Z order, top first
  RECT rect{};                 // in the parent's client coordinates (screen for a top-level window)
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userdata = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::vector<BYTE> extra;
  std::map<std::u16string, HANDLE> props;  // names in upper case, atoms as "#<n>"
  HMENU system_menu = nullptr;
  DWORD context_help_id = 0;
  std::shared_ptr<DialogState> dialog;
  bool destroying = false;
  bool is_child() const { return (style & WS_CHILD) && parent && parent != HWND_MESSAGE; }
};

// A message sent from another thread; the sender waits on it until it is done.
struct SentMessage final : kernel::Waitable {
  const char* type_name() const override { return "SentMessage"; }
  bool is_signalled(DWORD) const override { return done; }
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool done = false;
  LRESULT result = 0;
  DWORD error = ERROR_SUCCESS;  // set when the window or its thread went away first
};
using SentRef = std::shared_ptr<SentMessage>;

// A thread hook (WH_CALLWNDPROC); tid 0 hooks every thread of the process.
struct Hook {
  HHOOK handle = nullptr;
  int kind = 0;
  HOOKPROC proc = nullptr;
  DWORD tid = 0;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;  // machine-clock ms
};

class Queue final : public kernel::Waitable {
 public:
  explicit Queue(DWORD thread) : tid(thread) {}
  const char* type_name() const override { return "MessageQueue"; }
  // For the owner's own wait: input of the kinds in wake_mask (new input only, unless any_input).
  bool is_signalled(DWORD) const override;
  // QS_* kinds present now.
  DWORD status(uint64_t now) const;
  bool hung(uint64_t now) const { return !reading && now - last_read >= kHungMs; }
  // Machine-clock ms until the earliest timer for `hwnd` (NULL: any) is due (0: one is due), INFINITE
  // when there is none.
  DWORD until_next_timer(uint64_t now, HWND hwnd = nullptr) const;
  // Something of `kinds` arrived: remember it and wake the owner.
  void arrived(DWORD kinds, DispatcherLock& lock);

  const DWORD tid;
  bool dead = false;
  std::deque<SentRef> sent;
  std::vector<SentRef> running;  // sends being processed now, innermost last
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  std::vector<Timer> timers;
  DWORD wake_mask = 0;
  bool any_input = true;
  DWORD fresh = 0;  // kinds that arrived since the owner last read the queue
  bool reading = false;
  uint64_t last_read = 0;
  HWND focus = nullptr;
  HWND active = nullptr;
  bool poked = false;  // woken without a message (a modal loop's end); cleared when the queue is read
};
using QueueRef = std::shared_ptr<Queue>;

struct Menu;

struct State {
  std::map<HWND, std::shared_ptr<Window>> windows;
  std::map<HMENU, std::shared_ptr<Menu>> menus;
  uintptr_t next_menu = 1;
  std::vector<HWND> top_level;     // Z order, top first
  std::vector<HWND> message_only;  // creation order
  HWND foreground = nullptr;
  std::vector<Hook> hooks;  // most recent first
  uintptr_t next_hook = 1;
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::vector<std::shared_ptr<WindowClass>> system_classes;
  std::map<DWORD, QueueRef> queues;
  ATOM next_atom = 0xC000;
};

// Lock held.
State& state(DispatcherLock& lock);
std::shared_ptr<Window> find_window(HWND h, DispatcherLock& lock);
QueueRef find_queue(DWORD tid, DispatcherLock& lock);

// The calling thread's queue, made on first use; it dies with the thread.
Queue& current_queue();
QueueRef current_queue_ref();
uint64_t now_ms();

// Calls the window's procedure on this thread (lock not held); 0 for a window that is gone.
LRESULT call_procedure(HWND h, UINT msg, WPARAM wparam, LPARAM lparam);
// A message sent to a window of this thread: the thread's WH_CALLWNDPROC hooks see it, then the
// procedure runs (lock not held). `own`: sent by this thread itself.
LRESULT deliver_sent(HWND h, UINT msg, WPARAM wparam, LPARAM lparam, bool own = true);
// A message the window manager sends about a change: run on the window's own thread now, or queued
// for the window's thread as a sent message nobody waits for (lock not held). Not waiting keeps a
// thread that disables or moves another thread's window from blocking on it.
void send_notify(HWND h, UINT msg, WPARAM wparam, LPARAM lparam);
// deliver_sent on the window's thread, send_notify from any other.
LRESULT notify(HWND h, UINT msg, WPARAM wparam, LPARAM lparam);
// Rewrites the machine's record of h when it is a top-level window (lock not held).
void republish(HWND h);
// The siblings list `w` is in (its parent's children, the top-level or message-only list); lock held.
std::vector<HWND>& siblings_of(const Window& w, DispatcherLock& lock);
// Takes the window out of its siblings list and out of the focus, active and foreground records; lock held.
void unlink_window(const Window& w, DispatcherLock& lock);
// The window's rectangle in screen coordinates; lock held.
RECT screen_rect(const Window& w, DispatcherLock& lock);
// Runs every message other threads have sent to this thread (lock not held).
void handle_sent(Queue& q);
// Ends a send that will not be processed (window destroyed, thread ended); lock held.
void fail_send(SentMessage& sm, DispatcherLock& lock);
struct InputWait {
  std::span<const kernel::WaitableRef> handles;
  bool wait_all = false;
  DWORD ms = INFINITE;
  DWORD mask = QS_ALLINPUT;
  bool any_input = false;  // input already seen counts too (MWMO_INPUTAVAILABLE)
  bool alertable = false;
  DWORD timer_slice = INFINITE;  // wake after this long to look at the timers again
};
// Waits for input on the calling thread's queue (or for `handles`), as MsgWaitForMultipleObjectsEx
// does; the queue is the object after the handles.
kernel::WaitOutcome wait_for_input(const InputWait& how);

// Marks the calling thread as waiting on its queue, or for the answer to a message it sent, for one
// kernel wait: such a thread does not count as hung. An input wait also sets what wakes the queue and
// counts as a read. Leaving the wait counts as a read.
class ReadingQueue {
 public:
  explicit ReadingQueue(Queue& q, const InputWait* input = nullptr);
  ~ReadingQueue();
  ReadingQueue(const ReadingQueue&) = delete;
  ReadingQueue& operator=(const ReadingQueue&) = delete;

 private:
  Queue& q_;
  bool saved_ = false;
};

}  // namespace winplat::user
