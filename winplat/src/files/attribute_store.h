// The Windows attributes and creation times of the machine's files. The host cannot keep them (tests and
// CI run as root, so permission bits prove nothing), so winplat does: <root>/run/file_attributes, keyed by
// device and inode so they follow a file through renames; the birth time, where the host file system
// keeps one, guards against a reused inode. Files without an entry have the attributes Windows gives a
// new file (ARCHIVE) or folder (DIRECTORY). A file's security descriptor, when it has one of its own,
// is kept here too (self-relative bytes); without one its folder's rules apply (files/file_rights.h).
#pragma once
#include <windows.h>

#include <map>
#include <vector>

#include "files/host_file.h"

namespace winplat::files {

// Attributes SetFileAttributes and CreateFile can give.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The whole table, read once (for listing a folder).
class AttributeSnapshot {
 public:
  AttributeSnapshot();
  // What GetFileAttributes reports: DIRECTORY for folders, NORMAL for a file with no other attribute.
  DWORD attributes(const HostInfo& info) const;
  // FILETIME value: the stored one, else the birth time, else the last write time.
  uint64_t creation_time(const HostInfo& info) const;
  // The descriptor stored for the file; empty when it has none of its own.
  std::vector<BYTE> descriptor(const HostInfo& info) const;

  struct Record {
    int64_t btime_ns = 0;
    DWORD attributes = 0;    // settable bits as stored
    uint64_t creation = 0;   // FILETIME set by SetFileTime, 0 = none
    std::vector<BYTE> descriptor;  // self-relative; empty = none of its own
  };

 private:
  const Record* find(const HostInfo& info) const;
  std::map<FileKey, Record> records_;
};

inline DWORD file_attributes(const HostInfo& info) { return AttributeSnapshot().attributes(info); }
inline uint64_t file_creation_time(const HostInfo& info) { return AttributeSnapshot().creation_time(info); }
inline bool is_read_only(const HostInfo& info) { return file_attributes(info) & FILE_ATTRIBUTE_READONLY; }

// Stores the settable bits of `attributes` (NORMAL alone or 0 clears them all).
void store_attributes(const HostInfo& info, DWORD attributes);
// A file just created (or overwritten): its record starts afresh, whatever an earlier inode left.
void store_new_file(const HostInfo& info, DWORD attributes);
void store_creation_time(const HostInfo& info, uint64_t filetime);
void store_descriptor(const HostInfo& info, const std::vector<BYTE>& descriptor);
// The file is gone (deleted, replaced): its inode may come back for another file.
void forget_file(const FileKey& key);

}  // namespace winplat::files
