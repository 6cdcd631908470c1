// SendMessageTimeoutW. To HWND_BROADCAST: other programs' top-level windows are not simulated, so the
// message is recorded (in this process's list and the machine's ui.log) and every window has "answered";
// to a window of this process: delivered through the window code.
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>
#include <winuser.h>

#include <mutex>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "ui_agent/ui_log.h"
#include "user/send_route.h"

namespace {

struct Broadcasts {
  std::mutex lock;
  std::vector<winplat::RecordedBroadcast> list;
};

Broadcasts& broadcasts() {
  static auto* b = [] {
    auto* fresh = new Broadcasts;
    winplat::OnMachineSwitch([] { winplat::ClearRecordedBroadcasts(); });
    return fresh;
  }();
  return *b;
}

// The message names the log shows; WM_DEVMODECHANGE carries the device name in lParam.
std::string message_name(UINT msg) { return msg == WM_DEVMODECHANGE ? " (WM_DEVMODECHANGE)" : ""; }

void record(UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout) {
  winplat::RecordedBroadcast b{msg, wParam, lParam, {}, flags, timeout};
  if (msg == WM_DEVMODECHANGE && lParam)
    b.text = std::u16string(winplat::wview(reinterpret_cast<const WCHAR*>(lParam)));
  winplat::ui_agent::append_ui_log(winplat::machine::identity().session,
                                   {{"kind", "broadcast"},
                                    {"message", std::to_string(msg) + message_name(msg)},
                                    {"wparam", std::to_string(wParam)},
                                    {"text", winplat::to_utf8(b.text)}});
  auto& all = broadcasts();
  std::lock_guard guard(all.lock);
  all.list.push_back(std::move(b));
}

}  // namespace

LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   PDWORD_PTR lpdwResult) {
  return winplat::edge::call("SendMessageTimeoutW", 0, [&]() -> LRESULT {
  if (hWnd != HWND_BROADCAST) return winplat::user::send_message_timeout(hWnd, Msg, wParam, lParam, fuFlags, uTimeout,
                                                                        lpdwResult);
  {
    record(Msg, wParam, lParam, fuFlags, uTimeout);
  }
  if (lpdwResult) *lpdwResult = 0;
  return 1;
  });
}

namespace winplat {

std::vector<RecordedBroadcast> RecordedBroadcasts() {
  auto& all = broadcasts();
  std::lock_guard guard(all.lock);
  return all.list;
}

void ClearRecordedBroadcasts() {
  auto& all = broadcasts();
  std::lock_guard guard(all.lock);
  all.list.clear();
}

}  // namespace winplat
