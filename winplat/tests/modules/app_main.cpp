// Test program linked with modtest_needed: its DllMain must run before main and at exit.
#include "dll_log.h"

DLLEXPORT int WINAPI Needed_Value();

int main() {
  log_dllmain("app", DLL_PROCESS_ATTACH, nullptr);  // "app process_attach" marks the start of main
  return Needed_Value() == 40 ? 0 : 1;
}
