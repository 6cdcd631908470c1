// OutputDebugString: one line per call appended to the machine's debug log with a single O_APPEND
// write (lines of concurrent processes never interleave), and kept in an in-process record.
#include <fcntl.h>
#include <unistd.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/debug_control.h>

#include <mutex>
#include <string>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "core/codepage_text.h"

namespace {

struct Record {
  std::mutex lock;
  std::vector<std::u16string> texts;
};

Record& record() {
  static auto* r = new Record;
  return *r;
}

[[maybe_unused]] const bool g_registered = (winplat::OnMachineSwitch(&winplat::ClearDebugOutput), true);

// Line breaks inside the text become spaces and those at its end are dropped: one call, one line.
std::string log_line(std::u16string_view text) {
  std::string body = winplat::to_utf8(text);
  while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
  for (char& c : body)
    if (c == '\n' || c == '\r') c = ' ';
  return "[" + std::to_string(GetCurrentProcessId()) + ":" + std::to_string(GetCurrentThreadId()) + "] " + body + "\n";
}

void append_to_log(const std::string& line) {
  int fd = ::open(winplat::DebugLogPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  winplat::edge::run("OutputDebugStringW", [&] {
  if (!lpOutputString) return;
  try {
    std::u16string text(winplat::wview(lpOutputString));
    append_to_log(log_line(text));
    std::lock_guard guard(record().lock);
    record().texts.push_back(std::move(text));
  } catch (...) {
  }
  });
}

WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  winplat::edge::run("OutputDebugStringA", [&] {
  if (!lpOutputString) return;
  try {
    OutputDebugStringW(winplat::codepage::to_wide(lpOutputString).c_str());
  } catch (...) {
  }
  });
}

WINBASEAPI BOOL WINAPI IsDebuggerPresent(void) {
  return winplat::edge::always("IsDebuggerPresent", {}, [&]() -> BOOL { return FALSE; });
}

// No debugger is ever attached, so the breakpoint has nobody to stop for.
WINBASEAPI void WINAPI DebugBreak(void) {
  winplat::edge::run("DebugBreak", [&] { });
}

namespace winplat {

std::vector<std::u16string> DebugOutput() {
  std::lock_guard guard(record().lock);
  return record().texts;
}

void ClearDebugOutput() {
  std::lock_guard guard(record().lock);
  record().texts.clear();
}

std::filesystem::path DebugLogPath() { return machine::log_dir() / "debug.log"; }

}  // namespace winplat
