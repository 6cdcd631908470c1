// The machine's top-level windows: each process publishes its own in <run>/windows (one file per window),
// so every process of the machine finds, lists and reads them; messages reach them through the owning
// process's window channel (remote_windows.h).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "files/process_liveness.h"

namespace winplat::user {

struct PublishedWindow {
  HWND hwnd = nullptr;
  files::ProcessStamp process;
  DWORD tid = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect{};
  std::u16string cls;
  std::u16string title;
};

// Writes (or rewrites) this process's top-level window h as it is now; a window that is not top-level
// or has gone is taken out. Lock not held.
void publish_window(HWND h);
void unpublish_window(HWND h);
// A window of another live process of the machine (nullopt for this process's own, or a stale record).
std::optional<PublishedWindow> foreign_window(HWND h);
// Every window of the other live processes, newest first.
std::vector<PublishedWindow> foreign_windows();

// The machine's foreground window as last set by any process (NULL: none).
void set_machine_foreground(HWND h);
HWND machine_foreground();

}  // namespace winplat::user
