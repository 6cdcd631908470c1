/*
 * Lets one process read or click the controls of a window that another process owns. The asker
 * posts a message carrying a token and polls for an answer file named from that token; the owner
 * writes the file and the asker reads and removes it. Windows of the calling process are handled
 * directly, without a message or file. Seen windows travel as tab-separated lines, which
 * `seen_text` writes and `parse_seen` reads, so the two must change together.
 */
#include "user/robot/remote_robot.h"

#include <winplat/control.h>
#include <winplat/ui_robot_control.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::robot {
namespace {

// Text longer than 1023 characters is cut, as the buffer keeps one place for the final zero.
std::u16string text_of(HWND h) {
  char16_t text[1024] = {};
  GetWindowTextW(h, reinterpret_cast<LPWSTR>(text), 1024);
  return text;
}

std::u16string class_name(HWND h) {
  char16_t cls[64] = {};
  GetClassNameW(h, reinterpret_cast<LPWSTR>(cls), 64);
  return cls;
}

// One field of a line: tabs, line breaks and backslashes written \t \n \r \\.
std::string escaped(const std::u16string& s) {
  std::string out;
  // Working on UTF-8 bytes is enough: the four escaped characters are ASCII and never occur inside
  // a longer sequence.
  for (char c : to_utf8(s)) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Undoes `escaped`. A backslash before any other character yields that character, which also
// covers a doubled backslash; a lone one at the end is kept.
std::u16string unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return from_utf8(out);
}

// Written whole under another name, then renamed, so the asker never reads half of it.
void write_answer(WPARAM token, const std::string& text) {
  fs::path path = remote_path(token), part = path;
  // The temporary file sits in the same directory, so the rename stays within one file system and
  // replaces the name in one step.
  part += ".part";
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  {
    // The block closes the stream, and so flushes it, before the rename makes the file visible.
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
  }
  fs::rename(part, path, ec);
}

std::string seen_text(HWND top) {
  std::string out = "caption\t" + escaped(text_of(top)) + "\n";
  for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string flags = std::string(IsWindowVisible(c) ? "v" : "") + (IsWindowEnabled(c) ? "e" : "");
    // A visible, enabled button gives the fields 5, Button, ve, OK. Only direct children are
    // listed, in sibling order.
    out += std::to_string(GetDlgCtrlID(c)) + "\t" + escaped(class_name(c)) + "\t" + flags + "\t" +
           escaped(text_of(c)) + "\n";
  }
  return out;
}

SeenWindow parse_seen(const std::string& text) {
  SeenWindow w;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    // Empty fields are kept, the last one too: a control without text still yields four fields and
    // is not dropped below.
    for (size_t at = 0;;) {
      size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    // The field count tells the kinds of line apart, and lines of other shapes are skipped.
    if (f.size() == 2 && f[0] == "caption") {
      w.caption = unescaped(f[1]);
    } else if (f.size() == 4) {
      SeenControl c;
      c.id = std::atoi(f[0].c_str());
      c.cls = unescaped(f[1]);
      c.visible = f[2].find('v') != std::string::npos;
      c.enabled = f[2].find('e') != std::string::npos;
      c.text = unescaped(f[3]);
      w.controls.push_back(std::move(c));
    }
  }
  return w;
}

bool own_window(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid == GetCurrentProcessId();
}

// Posts the request and waits (real time) for the owner's answer file; its text. With `gone_answers`,
// a window that goes away meanwhile answers that: a click that closed its dialog may end the process
// before the answer is written.
std::string ask_owner(HWND window, UINT message, LPARAM lparam, DWORD ms, const char* gone_answers = nullptr) {
  static std::atomic<unsigned> serial{0};
  // The process id fills the upper half and a counter the lower, so askers running at once do not
  // share a file. Process 5's first request is 0x500000001, answered in 0000000500000001.txt.
  WPARAM token = (static_cast<WPARAM>(GetCurrentProcessId()) << 32) | ++serial;
  fs::path made = remote_path(token);
  if (!PostMessageW(window, message, token, lparam)) throw edge::Failure{GetLastError()};
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::error_code ec;
  while (!fs::exists(made, ec)) {
    // The file is looked for again after the window is found gone, since the owner may have
    // written it just after the loop's own test; a real answer then wins over `gone_answers`.
    if (gone_answers && !IsWindow(window) && !fs::exists(made, ec)) return gone_answers;
    if (std::chrono::steady_clock::now() >= until) throw edge::Failure{ERROR_TIMEOUT};
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(made, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Closed before the removal, so no open handle is left on the file.
  in.close();
  fs::remove(made, ec);
  return text;
}

}  // namespace

fs::path remote_path(WPARAM token) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.txt", static_cast<unsigned long long>(token));
  return MachineRoot() / "ui" / "robot" / name;
}

LRESULT answer_see_request(HWND h, WPARAM token) {
  HWND top = GetAncestor(h, GA_ROOT);
  write_answer(token, seen_text(top ? top : h));
  return TRUE;
}

// The click waits for the control's thread, which is the thread asking here: it runs on a thread of its own.
LRESULT answer_click_request(HWND h, WPARAM token, LPARAM id) {
  HWND top = GetAncestor(h, GA_ROOT);
  // The lookup happens before the new thread starts. A missing control is still answered through
  // the file, so the asker gets a reason instead of a timeout.
  HWND control = GetDlgItem(top ? top : h, static_cast<int>(id));
  std::thread([control, token, id] {
    std::string why = control ? UserClick(control) : "the window has no control " + std::to_string(id);
    write_answer(token, why);
  }).detach();
  // Returns before the click is done; the asker learns the outcome from the file, where empty text
  // means success.
  return TRUE;
}

}  // namespace winplat::robot

namespace winplat {

std::optional<SeenWindow> SeeWindow(HWND window, DWORD ms) {
  return edge::call("SeeWindow", std::optional<SeenWindow>(), [&]() -> std::optional<SeenWindow> {
    if (!IsWindow(window)) throw edge::Failure{ERROR_INVALID_WINDOW_HANDLE};
    // Posting to a window of the calling thread would wait on a message that this thread cannot
    // take meanwhile. Going through the same text form keeps both routes' results alike.
    if (robot::own_window(window)) {
      HWND top = GetAncestor(window, GA_ROOT);
      return robot::parse_seen(robot::seen_text(top ? top : window));
    }
    return robot::parse_seen(robot::ask_owner(window, kSeeRequestMessage, 0, ms));
  });
}

std::string UserClickItem(HWND window, int id, DWORD ms) {
  // Stands as the answer when the body below returns early for a window that no longer exists.
  std::string why = "the window is gone";
  edge::run("UserClickItem", [&] {
    if (!IsWindow(window)) return;
    if (robot::own_window(window)) {
      HWND top = GetAncestor(window, GA_ROOT);
      HWND control = GetDlgItem(top ? top : window, id);
      why = control ? UserClick(control) : "the window has no control " + std::to_string(id);
      return;
    }
    try {
      // The empty last argument makes a window that vanishes while waiting count as a successful
      // click, as when a button closes its dialog.
      why = robot::ask_owner(window, kClickRequestMessage, id, ms, "");
    } catch (const edge::Failure& f) {
      // Failures become text here because callers of this function get a reason string, not an
      // error code.
      why = f.code == ERROR_TIMEOUT ? "the window's process did not answer" : "the window is gone";
    }
  });
  return why;
}

}  // namespace winplat
