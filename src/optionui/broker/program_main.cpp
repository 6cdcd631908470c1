// ZPSOUSVR.exe: "-uimanage" runs the session's manager; anything else the broker.
#include <windows.h>

#include <string_view>

#include "manager.h"
#include "service_host.h"

namespace {

// The command line after the program's own name, without surrounding blanks.
std::u16string_view Arguments(std::u16string_view line) {
  size_t i = 0;
  if (!line.empty() && line[0] == u'"') {
    size_t close = line.find(u'"', 1);
    i = close == std::u16string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != u' ' && line[i] != u'\t') ++i;
  }
  line.remove_prefix(i);
  while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == u' ' || line.back() == u'\t')) line.remove_suffix(1);
  return line;
}

bool IsManagerSwitch(std::u16string_view arguments) {
  std::u16string text(arguments);
  return lstrcmpiW(text.c_str(), u"-uimanage") == 0;
}

}  // namespace

int main() {
  LPWSTR line = GetCommandLineW();
  if (line && IsManagerSwitch(Arguments(line))) return broker::RunManager();
  return broker::RunServiceOrConsole();
}
