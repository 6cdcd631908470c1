// GetCommandLineW/A and GetStartupInfoW/A: what the process was started with, in buffers that live as
// long as the process.
#include <cstring>
#include <mutex>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "kernel/process_startup.h"

namespace kp = winplat::kernel::processes;

namespace {

struct Texts {
  std::once_flag once;
  std::u16string command_line, desktop, title;
  std::string command_line_a, desktop_a, title_a;
};

std::string ansi(const std::u16string& s) { return winplat::codepage::to_narrow(s.c_str()); }

Texts& texts() {
  static auto* t = new Texts;
  std::call_once(t->once, [] {
    const auto& s = kp::startup_state();
    t->command_line = s.command_line;
    t->desktop = s.desktop.value_or(u"");
    t->title = s.title.value_or(u"");
    t->command_line_a = ansi(t->command_line);
    t->desktop_a = ansi(t->desktop);
    t->title_a = ansi(t->title);
  });
  return *t;
}

template <class Info>
void fill_common(Info* info) {
  const auto& s = kp::startup_state();
  std::memcpy(static_cast<void*>(info), &s.startup, sizeof(Info));
  info->cb = sizeof(Info);
  info->lpReserved = nullptr;
  info->cbReserved2 = 0;
  info->lpReserved2 = nullptr;
  bool streams = s.startup.dwFlags & STARTF_USESTDHANDLES;
  info->hStdInput = streams ? kp::std_stream_handle(0) : nullptr;
  info->hStdOutput = streams ? kp::std_stream_handle(1) : nullptr;
  info->hStdError = streams ? kp::std_stream_handle(2) : nullptr;
}

}  // namespace

WINBASEAPI LPWSTR WINAPI GetCommandLineW(void) {
  return winplat::edge::always("GetCommandLineW", {}, [&]() -> LPWSTR { return texts().command_line.data(); });
}
WINBASEAPI LPSTR WINAPI GetCommandLineA(void) {
  return winplat::edge::always("GetCommandLineA", {}, [&]() -> LPSTR { return texts().command_line_a.data(); });
}

WINBASEAPI void WINAPI GetStartupInfoW(LPSTARTUPINFOW lpStartupInfo) {
  winplat::edge::run("GetStartupInfoW", [&] {
  if (!lpStartupInfo) return;
  const auto& s = kp::startup_state();
  fill_common(lpStartupInfo);
  lpStartupInfo->lpDesktop = s.desktop ? texts().desktop.data() : nullptr;
  lpStartupInfo->lpTitle = s.title ? texts().title.data() : nullptr;
  });
}

WINBASEAPI void WINAPI GetStartupInfoA(LPSTARTUPINFOA lpStartupInfo) {
  winplat::edge::run("GetStartupInfoA", [&] {
  if (!lpStartupInfo) return;
  const auto& s = kp::startup_state();
  fill_common(lpStartupInfo);
  lpStartupInfo->lpDesktop = s.desktop ? texts().desktop_a.data() : nullptr;
  lpStartupInfo->lpTitle = s.title ? texts().title_a.data() : nullptr;
  });
}
