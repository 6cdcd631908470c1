// The machine's print jobs, shared by every process of the machine: for job n, <root>/spool/n.SPL holds
// the spooled bytes and n.SHD a small record. Records are replaced whole (write and rename) under the
// store's lock, so readers never see half a record, and each change bumps the store's change count
// (job_changes.h), which lets a process keep the records it listed until the count moves. The spooler
// service program reuses this store.
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool {

struct JobRecord {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  std::u16string user;
  std::u16string machine;      // "\\<computer>"
  std::u16string output_file;  // DOC_INFO_1 pOutputFile
  std::u16string status_text;  // JOB_INFO pStatus, set by monitors
  std::u16string driver;
  std::u16string print_processor;
  std::u16string parameters;
  std::vector<uint8_t> devmode;
  DWORD status = 0;  // JOB_STATUS_*
  DWORD priority = 1;
  DWORD pages = 0;
  DWORD pages_printed = 0;
  DWORD session = 0;       // the submitter's session, for the despooler's impersonation
  uint64_t submitted = 0;  // FILETIME ticks, UTC
  uint64_t size = 0;       // bytes in the spool file, read from the file
};

namespace jobs {

// Assigns the next job id of the machine, creates an empty spool file and stores the record.
WINPLAT_EXPORT DWORD create(JobRecord& rec);
WINPLAT_EXPORT std::optional<JobRecord> load(DWORD id);
// Read-modify-write under the store's lock; false when the job does not exist.
WINPLAT_EXPORT bool update(DWORD id, const std::function<void(JobRecord&)>& change);
// Removes the record and the spool file.
WINPLAT_EXPORT bool remove(DWORD id);
// The jobs of one printer (all jobs for an empty name, compared without case), in submission order.
WINPLAT_EXPORT std::vector<JobRecord> list(std::u16string_view printer = {});
// How many jobs list would return, without reading the spool files' sizes.
WINPLAT_EXPORT size_t count(std::u16string_view printer = {});
WINPLAT_EXPORT std::filesystem::path data_file(DWORD id);

}  // namespace jobs
}  // namespace winplat::spool
