/*
 * Walks the top-level windows and keeps one entry per window thread, with the module path of its
 * process. The ProcessFinder travels through the LPARAM of EnumWindows, so the callback needs no
 * globals.
 */
#include "process_finder.h"

#include <cstring>
#include <memory>

#include "common/scoped_handles.h"

namespace {

bool Recorded(const ProcessFinder& finder, DWORD threadId) {
  for (DWORD i = 0; i < finder.count; ++i)
    if (finder.entries[i].threadId == threadId) return true;
  return false;
}

void ReadModulePath(ProcessFinderEntry& entry) {
  ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.processId));
  if (!process) return;
  DWORD n = GetModuleFileNameExW(process.get(), nullptr, entry.modulePath, kFinderPathChars);
  // A failed read gives n = 0 and leaves an empty path; a result filling all 260 characters is
  // ended at index 259.
  entry.modulePath[n < kFinderPathChars ? n : kFinderPathChars - 1] = 0;
}

BOOL CALLBACK OneWindow(HWND hwnd, LPARAM param) {
  auto& finder = *reinterpret_cast<ProcessFinder*>(param);
  DWORD processId = 0;
  DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
  if (Recorded(finder, threadId)) return TRUE;
  // Returning FALSE ends the walk once all 1024 slots are taken.
  if (finder.count >= kFinderMaxEntries) return FALSE;
  ProcessFinderEntry& entry = finder.entries[finder.count];
  entry = ProcessFinderEntry{processId, threadId, {}};
  ReadModulePath(entry);
  CharUpperBuffW(entry.modulePath, lstrlenW(entry.modulePath));
  // Only the path was upper-cased, so moduleName must come in upper case; it matches anywhere in
  // the path.
  if (wcsstr(entry.modulePath, finder.moduleName)) {
    finder.window = hwnd;
    finder.processId = processId;
    finder.match = finder.count;
  }
  ++finder.count;
  return TRUE;
}

}  // namespace

bool FindProcessByModule(ProcessFinder& finder, LPCWSTR moduleName) {
  finder.window = nullptr;
  finder.processId = 0;
  finder.count = 0;
  finder.match = 0;
  lstrcpynW(finder.moduleName, moduleName, kFinderPathChars);
  EnumWindows(OneWindow, reinterpret_cast<LPARAM>(&finder));
  return finder.window != nullptr;
}

bool ManagerProcessRuns() {
  // The entries alone take 1024 * 528 = 540,672 bytes, too much to put on the stack lightly.
  auto finder = std::make_unique<ProcessFinder>();
  return FindProcessByModule(*finder, kManagerModule);
}
