/*
 * Holds the module handle, version language and list lock for the whole library. The first two are
 * atomics, so reading them needs no lock.
 */
#include "langmon/monitor_globals.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<HMODULE> g_module{nullptr};
std::atomic<LANGID> g_versionLanguage{0};
std::mutex g_monitorLock;  // constant-initialised: usable before process attach, never destroyed early

BOOL CALLBACK KeepLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  *reinterpret_cast<LANGID*>(param) = language;
  // TRUE continues the enumeration, so each later language overwrites the one before.
  return TRUE;
}

}  // namespace

void InitMonitorGlobals(HMODULE module) {
  g_module = module;
  LANGID language = 0;
  EnumResourceLanguagesW(module, RT_VERSION, MAKEINTRESOURCEW(1), KeepLanguage, reinterpret_cast<LONG_PTR>(&language));
  g_versionLanguage = language;
}

HMODULE LmModuleHandle() { return g_module; }
void SetLmModuleHandle(HMODULE module) { g_module = module; }
LANGID LmVersionLanguage() { return g_versionLanguage; }

// std::mutex is not recursive: a thread holding the lock must not enter again.
void EnterMonitorLock() { g_monitorLock.lock(); }
void LeaveMonitorLock() { g_monitorLock.unlock(); }
