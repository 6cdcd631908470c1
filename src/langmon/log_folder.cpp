// Where a job's logs go: the path the job (or a request) named, with ".txt" made sure of, and its folder.
#include <shlobj.h>

#include "langmon/job_logs.h"
#include "langmon/job_user.h"

namespace {

constexpr size_t kPathLimit = 260;  // a whole path stays below this many characters

std::u16string Bounded(const WCHAR* text, size_t chars) {
  size_t n = 0;
  while (n < chars && text[n]) ++n;
  return std::u16string(text, n);
}

// Only a full path names a file the user can be held to: a drive's folder or a share, never a device
// ("\\.\", "\\?\") or a path relative to the service's own folder.
bool IsFullFilePath(const std::u16string& p) {
  if (p.size() >= 3 && p[1] == u':' && p[2] == u'\\')
    return (p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z');
  return p.size() > 2 && p[0] == u'\\' && p[1] == u'\\' && p[2] != u'.' && p[2] != u'?' && p[2] != u'\\';
}

bool IsFolder(const std::u16string& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::u16string LogPathOf(const LM_PORT_RECORD* port, DWORD kind) {
  std::u16string path;
  if (kind == kLogResult || kind == kLogResultLong)
    path = Bounded(port->ResultLogBlock.path, kLmPathChars);
  else if (kind == kLogError)
    path = Bounded(port->ErrorLogBlock.path, kLmPathChars);
  else if (kind == kLogTapeWidth)
    path = Bounded(port->TapeRecordPath, kLmPathChars);
  if (path.empty() || !IsFullFilePath(path)) return {};
  if (!path.ends_with(u".txt")) path += u".txt";
  if (path.size() >= kPathLimit) return {};
  return path;
}

bool EnsureLogDir(LPCWSTR path) {
  if (!path) return false;
  std::u16string folder(path);
  size_t cut = folder.find_last_of(u'\\');
  if (cut == std::u16string::npos) return true;  // no folder: nothing to make
  folder.resize(cut);
  if (folder.empty() || (folder.size() == 2 && folder[1] == u':')) return true;  // the drive's root
  if (IsFolder(folder)) return true;
  FileAttributes rights(UserFileDescriptor());
  SHCreateDirectoryExW(nullptr, folder.c_str(), rights.get());
  return IsFolder(folder);
}
