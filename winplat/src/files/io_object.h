// Handles that ReadFile, WriteFile, FlushFileBuffers and GetFileType serve: disk files here, and the
// objects of other modules (pipes, devices) that derive from IoObject and put themselves in the handle
// table. Each operation returns the Win32 error (ERROR_SUCCESS, ERROR_MORE_DATA with `done` bytes
// transferred, ERROR_IO_PENDING when an overlapped operation goes on); the exported functions turn that
// into Windows' BOOL + last error.
#pragma once
#include <windows.h>

#include "base/handles.h"

namespace winplat::files {

class IoObject : public KernelObject {
 public:
  virtual DWORD read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) = 0;
  virtual DWORD write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) = 0;
  virtual DWORD flush() { return ERROR_SUCCESS; }
  virtual DWORD file_type() const = 0;  // FILE_TYPE_DISK, FILE_TYPE_PIPE, FILE_TYPE_CHAR
};

}  // namespace winplat::files
