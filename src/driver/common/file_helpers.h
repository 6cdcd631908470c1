// File helpers of the user-interface library.
#pragma once
#include <windows.h>

inline constexpr int kFileModeWrite = 1;

// Mode kFileModeWrite only: creates or truncates the file for writing, unshared, normal attributes.
// nullptr for another mode or on failure.
HANDLE CreateFileForMode(LPCWSTR path, int mode);
// The number of bytes written / read; 0 on failure.
DWORD WriteFileBytes(HANDLE file, const void* data, DWORD n);
DWORD ReadFileBytes(HANDLE file, void* buffer, DWORD n);
