// A job of a printer object: its level 1 and 2 records, each sized by its last query.
#include <new>

#include "optionui/runtime/printer_record.h"

struct COUPM_PrintJob::Record {
  COUPM_Printer* printer = nullptr;
  DWORD jobId = 0;
  HeapBlock<BYTE> info[2];
};

COUPM_PrintJob::COUPM_PrintJob(COUPM_Printer* printer, DWORD jobId) : record_(new (std::nothrow) Record) {
  if (!record_) return;
  record_->printer = printer;
  record_->jobId = jobId;
}

COUPM_PrintJob::~COUPM_PrintJob() { delete record_; }

// Refused: the target keeps its own record, so no two objects release the same one.
COUPM_PrintJob& COUPM_PrintJob::operator=(const COUPM_PrintJob&) {  // NOLINT(bugprone-unhandled-self-assignment)
  return *this;
}

LPBYTE COUPM_PrintJob::GetJobW(DWORD level, LPDWORD size) {
  if (size) *size = 0;
  if (!record_ || !record_->printer || (level != 1 && level != 2)) return nullptr;
  HANDLE printer = static_cast<HANDLE>(*record_->printer);
  if (!printer) return nullptr;
  DWORD jobId = record_->jobId, bytes = 0;
  bool ok = ou::pm::QueryGrowing(record_->info[level - 1], bytes, [&](LPBYTE buffer, DWORD cb, LPDWORD needed) {
    return ::GetJobW(printer, jobId, level, buffer, cb, needed) != FALSE;
  });
  if (!ok) return nullptr;
  if (size) *size = bytes;
  return record_->info[level - 1].get();
}

PJOB_INFO_1W COUPM_PrintJob::GetJobInfo1(LPDWORD size) { return reinterpret_cast<PJOB_INFO_1W>(GetJobW(1, size)); }

PJOB_INFO_2W COUPM_PrintJob::GetJobInfo2(LPDWORD size) { return reinterpret_cast<PJOB_INFO_2W>(GetJobW(2, size)); }
