// The library's own module: its handle, file name and the one critical section created at load.
#pragma once
#include <windows.h>

// The module this copy of the library is linked into (the graphics driver, the UI library or the
// language monitor).
HMODULE GetDriverModule();

inline constexpr DWORD kModuleNameOnly = 0x1;    // the part after the last backslash
inline constexpr DWORD kModuleNameNoExtension = 0x2;  // cut at the first dot after the last backslash
// The module's file name into buffer (chars characters), always terminated. The length, 0 on failure.
int GetModuleFileNamePart(LPWSTR buffer, int chars, DWORD flags);

// Created by the library's load and deleted by its unload; nothing in the library takes it itself.
void InitModuleLock();
void EnterModuleLock();
void LeaveModuleLock();
void DeleteModuleLock();
