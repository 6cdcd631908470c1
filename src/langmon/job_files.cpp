// The job's temporary files in the temporary folder: created as the job's user where that user can be
// taken on, readable and writable by that user and SYSTEM only, and not shared while the job runs.
#include "langmon/job_files.h"

#include "langmon/job_user.h"

namespace {

constexpr DWORD kDetailTempFile = 201;
constexpr DWORD kDetailIndexWrite = 206;
constexpr DWORD kDetailIndexRead = 207;

bool SeekTo(HANDLE file, UINT64 offset, DWORD method) {
  LARGE_INTEGER to{};
  to.QuadPart = LONGLONG(offset);
  return SetFilePointerEx(file, to, nullptr, method);
}

HANDLE CreateNamedTemp(LPWSTR name) {
  WCHAR folder[MAX_PATH] = {};
  DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  if (!GetTempFileNameW(folder, u"tmp", 0, name)) return nullptr;
  FileAttributes rights(UserFileDescriptor());
  HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, rights.get(), CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  return file;
}

}  // namespace

bool WriteAll(HANDLE file, const void* data, DWORD length) {
  if (!file || file == INVALID_HANDLE_VALUE || (length && !data)) return false;
  auto* bytes = static_cast<const BYTE*>(data);
  while (length) {
    DWORD written = 0;
    if (!WriteFile(file, bytes, length, &written, nullptr) || written == 0) return false;
    bytes += written;
    length -= written;
  }
  return true;
}

HANDLE CreateTempFile(LM_PORT_RECORD* port, LPWSTR name) {
  name[0] = 0;
  HANDLE file = nullptr;
  bool asOwner = false;
  {
    ActAsFileUser user(port);
    asOwner = user.ok();
    if (asOwner) file = CreateNamedTemp(name);
  }
  // The folder is the service's own, not one a job names: a job whose owner cannot be taken on still
  // gets its files, as the thread acts.
  if (!asOwner) file = CreateNamedTemp(name);
  if (!file) {
    name[0] = 0;
    port->DetailCode = kDetailTempFile;
  }
  return file;
}

bool CreateJobDataFile(LM_PORT_RECORD* port) {
  port->JobDataFile = CreateTempFile(port, port->JobDataPath);
  port->JobDataBytes = 0;
  return port->JobDataFile != nullptr;
}

bool CreatePageIndexFile(LM_PORT_RECORD* port) {
  port->PageIndexFile = CreateTempFile(port, port->PageIndexPath);
  port->IndexCount = 0;
  return port->PageIndexFile != nullptr;
}

bool FlushPageOffsets(LM_PORT_RECORD* port) {
  DWORD count = port->IndexCount > DWORD(kLmPendingPages) ? DWORD(kLmPendingPages) : port->IndexCount;
  port->IndexCount = 0;
  if (!count) return true;
  if (!port->PageIndexFile || !SeekTo(port->PageIndexFile, 0, FILE_END) ||
      !WriteAll(port->PageIndexFile, port->PageOffsets, count * sizeof(INT64))) {
    port->DetailCode = kDetailIndexWrite;
    return false;
  }
  return true;
}

bool ReadOffsetAt(LM_PORT_RECORD* port, DWORD index, UINT64* offset) {
  INT64 value = 0;
  DWORD read = 0;
  if (!port->PageIndexFile || !SeekTo(port->PageIndexFile, UINT64(index) * sizeof(INT64), FILE_BEGIN) ||
      !ReadFile(port->PageIndexFile, &value, sizeof value, &read, nullptr) || read != sizeof value || value < 0) {
    port->DetailCode = kDetailIndexRead;
    return false;
  }
  *offset = UINT64(value);
  return true;
}

bool ReadJobData(LM_PORT_RECORD* port, UINT64 offset, BYTE* buffer, DWORD length, DWORD* read) {
  *read = 0;
  if (!port->JobDataFile || !SeekTo(port->JobDataFile, offset, FILE_BEGIN)) return false;
  return ReadFile(port->JobDataFile, buffer, length, read, nullptr);
}
