// The shell's folder functions.
#pragma once
#include <windows.h>

#define SHCreateDirectoryEx SHCreateDirectoryExW

// Creates the folder at the fully qualified pszPath with every missing folder above it; psa (may be
// NULL) gives the last one its descriptor. Returns ERROR_SUCCESS or the error (also the last error):
// ERROR_BAD_PATHNAME for a relative path, ERROR_FILENAME_EXCED_RANGE for 248 characters or more,
// ERROR_ALREADY_EXISTS when the folder exists, ERROR_FILE_EXISTS when a file has its name.
WINBASEAPI int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);
