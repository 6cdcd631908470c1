// Encoding the hand-off into environment variables: UTF-8, lists joined by newlines with backslash
// escapes, numbers in decimal.
#include "kernel/process_handoff.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/utf16.h"

namespace winplat::kernel::processes {
namespace {

constexpr const char* kCommandLine = "ORBELL_CMDLINE";
constexpr const char* kDirectory = "ORBELL_CURDIR";
constexpr const char* kEnvironment = "ORBELL_WINENV";
constexpr const char* kStartup = "ORBELL_STARTUP";
constexpr const char* kDesktop = "ORBELL_DESKTOP";
constexpr const char* kTitle = "ORBELL_TITLE";
constexpr const char* kGate = "ORBELL_GATE_FD";
constexpr const char* kAll[] = {kCommandLine, kDirectory, kEnvironment, kStartup, kDesktop, kTitle, kGate};

std::string escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::vector<std::string> split_escaped(std::string_view s) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      parts.emplace_back();
    } else if (s[i] == '\\' && i + 1 < s.size()) {
      parts.back() += s[++i] == 'n' ? '\n' : s[i];
    } else {
      parts.back() += s[i];
    }
  }
  return parts;
}

std::string encode_environment(const Variables& vars) {
  std::string out;
  for (const auto& [name, value] : vars) {
    if (!out.empty()) out += '\n';
    out += escape(to_utf8(name + u"=" + value));
  }
  return out;
}

Variables decode_environment(std::string_view text) {
  Variables vars;
  if (text.empty()) return vars;
  for (const auto& entry : split_escaped(text)) {
    std::u16string wide = from_utf8(entry);
    size_t eq = wide.find(u'=', 1);  // "=C:=C:\dir" names begin with '='
    if (eq != std::u16string::npos) vars.emplace_back(wide.substr(0, eq), wide.substr(eq + 1));
  }
  return vars;
}

std::string encode_startup(const STARTUPINFOW& s) {
  std::ostringstream out;
  out << s.dwFlags << ';' << s.wShowWindow << ';' << s.dwX << ';' << s.dwY << ';' << s.dwXSize << ';' << s.dwYSize
      << ';' << s.dwXCountChars << ';' << s.dwYCountChars << ';' << s.dwFillAttribute;
  return out.str();
}

void decode_startup(std::string_view text, STARTUPINFOW& s) {
  DWORD v[9] = {};
  std::istringstream in{std::string(text)};
  for (auto& field : v) {
    in >> field;
    in.ignore(1);
  }
  s.dwFlags = v[0];
  s.wShowWindow = static_cast<WORD>(v[1]);
  s.dwX = v[2];
  s.dwY = v[3];
  s.dwXSize = v[4];
  s.dwYSize = v[5];
  s.dwXCountChars = v[6];
  s.dwYCountChars = v[7];
  s.dwFillAttribute = v[8];
}

std::optional<std::string> take(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string copy = value;
  ::unsetenv(name);
  return copy;
}

std::string entry(const char* name, std::string_view value) { return std::string(name) + "=" + std::string(value); }

}  // namespace

std::vector<std::string> handoff_entries(const Handoff& h) {
  std::vector<std::string> out;
  if (h.command_line) out.push_back(entry(kCommandLine, to_utf8(*h.command_line)));
  if (h.current_directory) out.push_back(entry(kDirectory, to_utf8(*h.current_directory)));
  if (h.environment) out.push_back(entry(kEnvironment, encode_environment(*h.environment)));
  out.push_back(entry(kStartup, encode_startup(h.startup)));
  if (h.desktop) out.push_back(entry(kDesktop, to_utf8(*h.desktop)));
  if (h.title) out.push_back(entry(kTitle, to_utf8(*h.title)));
  if (h.gate_fd >= 0) out.push_back(entry(kGate, std::to_string(h.gate_fd)));
  return out;
}

Handoff take_handoff() {
  Handoff h;
  h.startup.cb = sizeof(STARTUPINFOW);
  if (auto v = take(kCommandLine)) h.command_line = from_utf8(*v);
  if (auto v = take(kDirectory)) h.current_directory = from_utf8(*v);
  if (auto v = take(kEnvironment)) h.environment = decode_environment(*v);
  if (auto v = take(kStartup)) decode_startup(*v, h.startup);
  if (auto v = take(kDesktop)) h.desktop = from_utf8(*v);
  if (auto v = take(kTitle)) h.title = from_utf8(*v);
  if (auto v = take(kGate)) h.gate_fd = std::atoi(v->c_str());
  return h;
}

bool is_handoff_entry(std::string_view e) {
  for (const char* name : kAll) {
    size_t n = std::strlen(name);
    if (e.size() > n && e.substr(0, n) == name && e[n] == '=') return true;
  }
  return false;
}

Variables parse_environment_block(const char16_t* block) {
  Variables vars;
  for (const char16_t* p = block; p && *p;) {
    std::u16string_view item(p);
    size_t eq = item.find(u'=', 1);
    if (eq != std::u16string_view::npos)
      vars.emplace_back(std::u16string(item.substr(0, eq)), std::u16string(item.substr(eq + 1)));
    p += item.size() + 1;
  }
  return vars;
}

}  // namespace winplat::kernel::processes
