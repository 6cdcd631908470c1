#include <windows.h>

#include "driver/common/file_helpers.h"

HANDLE CreateFileForMode(LPCWSTR path, int mode) {
  if (mode != kFileModeWrite || !path) return nullptr;
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

DWORD WriteFileBytes(HANDLE file, const void* data, DWORD n) {
  DWORD written = 0;
  return WriteFile(file, data, n, &written, nullptr) ? written : 0;
}

DWORD ReadFileBytes(HANDLE file, void* buffer, DWORD n) {
  DWORD read = 0;
  return ReadFile(file, buffer, n, &read, nullptr) ? read : 0;
}
