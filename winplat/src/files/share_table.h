// The machine's open-file table: every open of a file or folder by any process of the machine, with its
// access and share mode, so that share modes hold across processes as they do on Windows. Kept in
// <root>/run/open_files under flock, keyed by the host file's device and inode (an open follows its file
// through renames); entries of processes that have ended are ignored and dropped.
//
// Other modules use it to hold a file the way Windows does, e.g. a loaded image:
//   std::unique_ptr<winplat::files::OpenShare> hold;
//   DWORD err = winplat::files::share_open(host, FILE_READ_DATA | FILE_EXECUTE, FILE_SHARE_READ, hold);
// and keep `hold` for as long as the file is in use.
#pragma once
#include <windows.h>

#include <filesystem>
#include <memory>

#include "files/host_file.h"

namespace winplat::files {

// One registered open; destroying it ends the registration.
class OpenShare {
 public:
  OpenShare(std::filesystem::path table, uint64_t serial) : table_(std::move(table)), serial_(serial) {}
  OpenShare(const OpenShare&) = delete;
  OpenShare& operator=(const OpenShare&) = delete;
  ~OpenShare();

 private:
  std::filesystem::path table_;  // the table of the machine it was registered on
  uint64_t serial_;
};

// Access with the generic rights mapped to file rights (GENERIC_READ -> FILE_GENERIC_READ, ...).
DWORD map_generic_access(DWORD access);

// Registers an open of the existing file `key` with `access` (generic rights allowed) and `share`
// (FILE_SHARE_*). ERROR_SHARING_VIOLATION when it conflicts with a live open of the machine: either side
// asks for read (FILE_READ_DATA, FILE_EXECUTE), write (FILE_WRITE_DATA, FILE_APPEND_DATA) or DELETE that
// the other side's share mode does not grant. Opens without any of those rights (attributes only) take
// no part in sharing: they succeed and leave `entry` empty.
DWORD share_open(const FileKey& key, DWORD access, DWORD share, std::unique_ptr<OpenShare>& entry);
// The same for a host path; ERROR_FILE_NOT_FOUND when it does not exist.
DWORD share_open(const std::filesystem::path& host, DWORD access, DWORD share, std::unique_ptr<OpenShare>& entry);
// The check alone, for operations that open and close at once (delete, rename, copy target).
DWORD share_check(const FileKey& key, DWORD access, DWORD share);

}  // namespace winplat::files
