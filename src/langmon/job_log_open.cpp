/*
 * Turns a log kind into an open, empty file that starts with a byte-order mark, or returns
 * INVALID_HANDLE_VALUE.
 */
#include "langmon/job_files.h"
#include "langmon/job_logs.h"
#include "langmon/job_user.h"

HANDLE OpenJobLog(LM_PORT_RECORD* port, DWORD kind) {
  std::u16string path = LogPathOf(port, kind);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  // Must come before the folder, descriptor and file are made, since all three take their account
  // from the thread.
  ActAsFileUser user(port);
  if (!user.ok()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (!EnsureLogDir(path.c_str())) return INVALID_HANDLE_VALUE;
  FileAttributes rights(UserFileDescriptor());
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, rights.get(), CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  // Stored as the bytes FF FE.
  const WCHAR mark = 0xFEFF;
  if (!WriteAll(file, &mark, sizeof mark)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}
