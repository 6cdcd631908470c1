// ZPSOUSVR.exe, the Option UI service program. Its command line chooses what it runs:
//   (none)      the broker, as the service ZpsOuService started by the service control manager
//   -console    the broker as a console program (tests, debugging); set Global\ZpsOuServiceConsoleStop to end it
//   -uimanage   the session's manager, started at every log-on
//   -install    installs and starts the service (exit code 0 on success)
//   -remove     stops and removes the service (exit code 0 on success)
// Anything else, or no switch outside the service manager, prints the usage and ends with code 1.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <string_view>

#include "manager.h"
#include "optionui/runtime/ou_core.h"
#include "service_host.h"

extern "C" BOOL WINAPI CouSetupService(BOOL install);

namespace {

constexpr int kUsageExit = 1;
constexpr int kSetupFailed = 2;
constexpr char kUsage[] = "usage: ZPSOUSVR.exe [-install | -remove | -uimanage | -console]\n";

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

bool Is(std::u16string_view arguments, LPCWSTR name) {
  std::u16string text(arguments);
  return lstrcmpiW(text.c_str(), name) == 0;
}

int Usage() {
  // Nothing more to say when stderr is closed: the exit code already tells.
  (void)std::fputs(kUsage, stderr);
  return kUsageExit;
}

int Setup(BOOL install) {
  bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool done = CouInitLibrary() && CouSetupService(install);
  if (com) CoUninitialize();
  return done ? 0 : kSetupFailed;
}

}  // namespace

int main() {
  LPWSTR line = GetCommandLineW();
  std::u16string_view arguments = line ? Arguments(line) : std::u16string_view();
  if (arguments.empty()) {
    int code = broker::RunService();
    return code == broker::kNoServiceManager ? Usage() : code;
  }
  if (Is(arguments, u"-uimanage")) return broker::RunManager();
  if (Is(arguments, u"-console")) return broker::RunConsole();
  if (Is(arguments, u"-install")) return Setup(TRUE);
  if (Is(arguments, u"-remove")) return Setup(FALSE);
  return Usage();
}
