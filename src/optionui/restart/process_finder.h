// Finds a running program by its top-level windows: the module path of each window's process is
// compared, in upper case, with the module name sought.
#pragma once
#include <windows.h>

inline constexpr DWORD kFinderMaxEntries = 1024;
inline constexpr DWORD kFinderPathChars = 260;

struct ProcessFinderEntry {
  DWORD processId;
  DWORD threadId;
  WCHAR modulePath[kFinderPathChars];
};
static_assert(sizeof(ProcessFinderEntry) == 528 && offsetof(ProcessFinderEntry, modulePath) == 8);

struct ProcessFinder {
  HWND window;
  DWORD processId;
  ProcessFinderEntry entries[kFinderMaxEntries];
  DWORD count;
  DWORD match;
  WCHAR moduleName[kFinderPathChars];
};

// The search always succeeds; true when a window of a matching process was found (the last one wins).
bool FindProcessByModule(ProcessFinder& finder, LPCWSTR moduleName);

// The manager program's module name, and whether a process of it runs now.
inline constexpr WCHAR kManagerModule[] = u"ZPSOUSVR.EXE";
bool ManagerProcessRuns();
