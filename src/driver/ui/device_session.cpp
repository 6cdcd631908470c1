// The nested device session: the printer opened and put into soft mode once, however many operations
// run inside it.
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
#include <winspool.h>

#include "driver/common/spooler_buffer.h"

namespace {

// Three tries have two pauses between them, so a start that keeps failing spends 1000 ms waiting
// besides the calls themselves.
constexpr int kStartTries = 3;
constexpr DWORD kStartPauseMs = 500;

// The open printer's queue: 0 when empty.
DWORD QueueState(HANDLE printer) {
  SpoolerBuffer info;
  const PRINTER_INFO_2W* pi = info.FetchPrinter(printer, 2) ? info.as<PRINTER_INFO_2W>() : nullptr;
  if (!pi) return TRANSFER_PRINTER_UNAVAILABLE;
  auto jobs = static_cast<INT32>(pi->cJobs);
  // The job count is unsigned in the spooler's structure; one too large for a signed value turns
  // negative here and is reported as an unavailable printer.
  if (jobs < 0) return TRANSFER_PRINTER_UNAVAILABLE;
  return jobs > 0 ? TRANSFER_JOBS_QUEUED : 0;
}

DWORD StartSoftMode(LPCWSTR printerName) {
  SOFT_ERROR_INFO error{};
  for (int attempt = 1; attempt <= kStartTries; ++attempt) {
    if (CallSoftStart2(printerName, &error)) return 0;
    if (attempt < kStartTries) Sleep(kStartPauseMs);
  }
  return SoftFailure(error.errorCode);
}

// The session's last reference: the soft mode ended, the printer closed.
DWORD CloseSession(HANDLE* printer, LPCWSTR printerName) {
  // The printer is closed and the handle cleared even when ending soft mode fails; that failure is
  // still returned.
  DWORD code = 0;
  DWORD result = CallSoftEnd2(printerName, &code) ? 0 : SoftFailure(code);
  ClosePrinter(*printer);
  *printer = nullptr;
  return result;
}

}  // namespace

DWORD SoftFailure(DWORD errorCode) {
  return errorCode == SOFT_ERROR_PORT_STATE || errorCode == SOFT_ERROR_PORT_BUSY ? TRANSFER_BUSY : TRANSFER_FAILED;
}

// The caller keeps the handle and the count and must pass the same pair to the matching end. Only
// the step from 0 to 1 opens the printer: a second start makes the count 2 and returns at once,
// and the first end then only lowers it to 1.
DWORD StartDeviceSession(HANDLE* printer, INT32* count, LPCWSTR printerName) {
  if (!printer || !count) return TRANSFER_BAD_ARGUMENT;
  if ((*count)++ > 0) return 0;
  *printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), printer, nullptr)) {
    *printer = nullptr;
    --*count;
    return TRANSFER_PRINTER_UNAVAILABLE;
  }
  DWORD result = QueueState(*printer);
  if (result == 0) result = StartSoftMode(printerName);
  if (result == 0) return 0;
  // Soft mode has not begun on this path, so only the count and the open handle are undone, and
  // the next start begins afresh.
  --*count;
  ClosePrinter(*printer);
  *printer = nullptr;
  return result;
}

DWORD EndDeviceSession(HANDLE* printer, INT32* count, LPCWSTR printerName) {
  // An end without a matching start counts as success and changes nothing.
  if (!printer || !count || *count <= 0) return 0;
  if (!*printer) return TRANSFER_NO_PRINTER;
  if (--*count > 0) return 0;
  return CloseSession(printer, printerName);
}

DWORD EndAllDeviceSessions(HANDLE* printer, INT32* count, LPCWSTR printerName) {
  if (!printer || !count) return 0;
  while (*count > 0) {
    // Stopping at the first failure also keeps the loop finite: with a null handle the end returns
    // before lowering the count.
    if (DWORD result = EndDeviceSession(printer, count, printerName)) return result;
  }
  return 0;
}

#endif
