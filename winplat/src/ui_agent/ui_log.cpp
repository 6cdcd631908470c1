#include "ui_agent/ui_log.h"

#include <fcntl.h>
#include <unistd.h>
#include <winplat/ui_agent_control.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/file_lock.h"
#include "base/machine.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::ui_agent {
namespace {

fs::path log_path() { return machine::log_dir() / "ui.log"; }

// The log's path, with its folder made.
fs::path made_log_path() {
  std::error_code ec;
  fs::create_directories(machine::log_dir(), ec);
  return log_path();
}

class LockedLog : public FileLock {
 public:
  explicit LockedLog(int extra_flags) : FileLock(made_log_path(), O_WRONLY | O_CREAT | extra_flags) {}
};

std::string padded(unsigned value, size_t width) {
  std::string s = std::to_string(value);
  return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
}

std::string now_text() {
  SYSTEMTIME t{};
  ::GetSystemTime(&t);
  return padded(t.wYear, 4) + "-" + padded(t.wMonth, 2) + "-" + padded(t.wDay, 2) + " " + padded(t.wHour, 2) + ":" +
         padded(t.wMinute, 2) + ":" + padded(t.wSecond, 2) + "." + padded(t.wMilliseconds, 3);
}

std::string field_or_empty(const std::map<std::string, std::string>& fields, const char* key) {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

UiLogEntry parse_line(std::string_view line) {
  UiLogEntry e;
  size_t start = 0;
  bool first = true;
  while (start <= line.size()) {
    size_t end = line.find('\t', start);
    if (end == std::string_view::npos) end = line.size();
    std::string_view part = line.substr(start, end - start);
    if (first) {
      e.time = std::string(part);
      first = false;
    } else if (size_t eq = part.find('='); eq != std::string_view::npos) {
      e.fields[std::string(part.substr(0, eq))] = unescape_field(part.substr(eq + 1));
    }
    start = end + 1;
  }
  e.pid = static_cast<DWORD>(std::strtoul(field_or_empty(e.fields, "pid").c_str(), nullptr, 10));
  e.session = static_cast<DWORD>(std::strtoul(field_or_empty(e.fields, "session").c_str(), nullptr, 10));
  e.kind = field_or_empty(e.fields, "kind");
  e.caption = from_utf8(field_or_empty(e.fields, "caption"));
  e.text = from_utf8(field_or_empty(e.fields, "text"));
  e.style = static_cast<DWORD>(std::strtoul(field_or_empty(e.fields, "style").c_str(), nullptr, 0));
  e.answer = static_cast<int>(std::strtol(field_or_empty(e.fields, "answer").c_str(), nullptr, 10));
  e.by = field_or_empty(e.fields, "by");
  return e;
}

}  // namespace

std::string escape_field(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescape_field(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char n = value[++i];
    out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
  }
  return out;
}

void append_ui_log(DWORD session, const LogFields& fields) {
  std::string line = now_text();
  line += "\tpid=" + std::to_string(::GetCurrentProcessId()) + "\tsession=" + std::to_string(session);
  for (const auto& [key, value] : fields) line += "\t" + key + "=" + escape_field(value);
  line += '\n';
  LockedLog log(O_APPEND);
  if (log.fd() < 0) return;
  size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(log.fd(), line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

}  // namespace winplat::ui_agent

namespace winplat {

std::vector<UiLogEntry> ReadUiLog() {
  std::vector<UiLogEntry> entries;
  ui_agent::LockedLog lock(0);
  std::ifstream in(ui_agent::log_path(), std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) entries.push_back(ui_agent::parse_line(line));
  return entries;
}

void ClearUiLog() { ui_agent::LockedLog log(O_TRUNC); }

}  // namespace winplat
