#include "ui_agent/terminal_prompt.h"

#include <poll.h>
#include <unistd.h>
#include <winuser.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "base/utf16.h"
#include "ui_agent/buttons.h"

namespace winplat::ui_agent {
namespace {

std::string button_label(int id) {
  std::string name = button_name(id);
  return name.size() > 2 ? name.substr(2) : std::to_string(id);
}

void print_box(const BoxRequest& r, const std::vector<int>& buttons, int default_answer) {
  std::string out = "\n[" + to_utf8(r.caption) + "]\n" + to_utf8(r.text) + "\n";
  for (size_t i = 0; i < buttons.size(); ++i) out += "  " + std::to_string(i + 1) + ") " + button_label(buttons[i]);
  out += "   (Enter: " + button_label(default_answer) + ")\n> ";
  std::fputs(out.c_str(), stderr);
  std::fflush(stderr);
}

// One line from stdin; nullopt when the time-out passed first.
std::optional<std::string> read_line(std::optional<DWORD> timeout_ms) {
  std::string line;
  auto deadline = timeout_ms ? clock::deadline_after(*timeout_ms) : std::chrono::steady_clock::time_point::max();
  for (;;) {
    int wait = -1;
    if (timeout_ms) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      wait = static_cast<int>(left.count());
    }
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int n = ::poll(&p, 1, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return std::nullopt;
    char c = 0;
    if (n < 0 || ::read(STDIN_FILENO, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

}  // namespace

bool terminal_interactive() {
  const char* flag = std::getenv("ORBELL_INTERACTIVE");
  return flag && std::strcmp(flag, "1") == 0 && ::isatty(STDIN_FILENO);
}

int ask_on_terminal(const BoxRequest& request, const std::vector<int>& buttons, int default_answer) {
  static std::mutex one_at_a_time;
  std::lock_guard guard(one_at_a_time);
  for (;;) {
    print_box(request, buttons, default_answer);
    auto line = read_line(request.timeout_ms);
    if (!line) return IDTIMEOUT;
    if (line->empty()) return default_answer;
    int choice = std::atoi(line->c_str());
    if (choice >= 1 && static_cast<size_t>(choice) <= buttons.size()) return buttons[choice - 1];
  }
}

}  // namespace winplat::ui_agent
