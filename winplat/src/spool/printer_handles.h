// Printer handles of this process. They are the spooler's own handles, not kernel handles: CloseHandle
// does not take them and ClosePrinter takes nothing else.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "spool/job_changes.h"
#include "spool/printer_store.h"

namespace winplat::spool {

struct PrinterHandle {
  enum class Kind { Server, Printer, Job, Xcv };
  Kind kind = Kind::Printer;
  std::u16string printer;  // the stored name; empty for a server handle
  bool with_server = false;  // opened as "\\<computer>\printer": returned names keep the server part
  ACCESS_MASK access = 0;  // granted rights, generic rights mapped
  std::u16string datatype;  // PRINTER_DEFAULTS pDatatype
  std::vector<uint8_t> devmode;  // PRINTER_DEFAULTS pDevMode
  DWORD open_job = 0;  // "printer,Job n"
  DWORD xcv_id = 0;    // ",XcvMonitor m" / ",XcvPort p": the spooler service's handle
  uint64_t renames_seen = UINT64_MAX;  // the machine's rename count when `printer` was last checked

  std::mutex lock;  // guards the document state below
  DWORD doc_job = 0;  // job of the document in progress
  bool in_page = false;
  int spool_fd = -1;
  jobs::ChangeWatch doc_changes;  // mapped from StartDocPrinter to EndDocPrinter
  std::optional<uint64_t> doc_live_at;  // the change count when doc_job was last found live
  DWORD writes = 0;
};

HANDLE insert_handle(std::shared_ptr<PrinterHandle> h);
// The handle object, or nullptr (the caller sets ERROR_INVALID_HANDLE).
std::shared_ptr<PrinterHandle> find_handle(HANDLE h);
// A handle of a printer (not the server), or nullptr with ERROR_INVALID_HANDLE set.
std::shared_ptr<PrinterHandle> printer_handle(HANDLE h);
std::shared_ptr<PrinterHandle> take_handle(HANDLE h);

// The printer behind a printer handle (under its new name once renamed); nullopt with
// ERROR_PRINTER_DELETED once it is gone.
std::optional<PrinterRecord> handle_printer(PrinterHandle& h);

}  // namespace winplat::spool
