// Listing a folder as FindFirstFileW does, shared by the W and A forms.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "base/handles.h"

namespace winplat::files {

class FindObject final : public KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}
  const char* type_name() const override { return "Find"; }
  // The next entry, or nullptr at the end.
  const WIN32_FIND_DATAW* next() { return at_ < entries_.size() ? &entries_[at_++] : nullptr; }

 private:
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t at_ = 0;
};

struct FindOptions {
  bool case_sensitive = false;
  bool directories_only = false;
};

// The entries of the folder that match the pattern of `spec` ("C:\dir\*.txt"), in Windows' order
// ("." and ".." first, then by name without case). The error: ERROR_PATH_NOT_FOUND for a missing folder,
// ERROR_DIRECTORY when it is a file, ERROR_FILE_NOT_FOUND when nothing matches, ERROR_INVALID_NAME for a
// bad pattern.
DWORD find_entries(const WCHAR* spec, const FindOptions& options, std::vector<WIN32_FIND_DATAW>& out);

}  // namespace winplat::files
