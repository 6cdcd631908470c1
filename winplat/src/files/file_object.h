// A handle to a file or folder of drive C: (what CreateFileW returns for a disk path).
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>

#include "files/io_object.h"
#include "files/share_table.h"
#include "files/win_path.h"

namespace winplat::files {

class FileObject final : public IoObject {
 public:
  // Takes ownership of fd. `access` has the generic rights mapped; `flags` is CreateFile's
  // dwFlagsAndAttributes.
  FileObject(int fd, DWORD access, DWORD flags, WinPath path, bool is_dir, std::unique_ptr<OpenShare> share);
  ~FileObject() override;  // closes, ends the share registration, deletes a FILE_FLAG_DELETE_ON_CLOSE file

  const char* type_name() const override { return "File"; }
  DWORD read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) override;
  DWORD write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped) override;
  DWORD flush() override;
  DWORD file_type() const override { return FILE_TYPE_DISK; }

  int fd() const { return fd_; }
  DWORD access() const { return access_; }
  bool is_dir() const { return is_dir_; }
  const WinPath& path() const { return path_; }
  bool has(DWORD rights) const { return (access_ & rights) != 0; }

 private:
  DWORD write_at(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped);

  int fd_;
  DWORD access_;
  DWORD flags_;
  WinPath path_;
  bool is_dir_;
  std::unique_ptr<OpenShare> share_;
  std::mutex io_lock_;  // keeps an append's seek and write together
};

// The file behind a handle, or nullptr (last error left to the caller: ERROR_INVALID_HANDLE).
std::shared_ptr<FileObject> file_of(HANDLE h);

// Records the result of an overlapped operation that finished at once (status, bytes, event).
void complete_overlapped(OVERLAPPED* overlapped, DWORD error, DWORD bytes);

}  // namespace winplat::files
