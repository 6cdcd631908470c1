// The test libraries note every DllMain call in <machine root>/log/dllmain.log, one line each:
// "<library> <reason>" with " static" when lpReserved is non-NULL.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

inline void log_dllmain(const char* library, DWORD reason, LPVOID reserved) {
  static const char* const kReasons[] = {"process_detach", "process_attach", "thread_attach", "thread_detach"};
  const char* root = std::getenv("ORBELL_MACHINE");
  if (!root || reason > 3) return;
  std::string line = std::string(library) + " " + kReasons[reason] + (reserved ? " static" : "") + "\n";
  if (FILE* f = std::fopen((std::string(root) + "/log/dllmain.log").c_str(), "a")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}
