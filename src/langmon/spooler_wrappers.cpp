/*
 * Wraps winspool calls in small functions that report failure through their return value and,
 * where they set it, the last error. The port queries share ListPorts, whose block holds the
 * structures together with the strings they point to, so names must be read while the block lives.
 * The job functions open the printer by name and read the job at level 1, then return its status
 * or write it back changed. OpenXcvHandle and CloseXcvHandle form a pair: the name and the handle
 * from the first both go to the second.
 */
#include "langmon/spooler_wrappers.h"

#include <winspool.h>
#include <winsplp.h>

#include <vector>

#include "common/scoped_handles.h"

namespace {

constexpr DWORD kLastPortStatus = PORT_STATUS_POWER_SAVE;

// EnumPortsW at `level` into a block of the size the size query asks for; the list may grow between the
// query and the call that fills it, so a few tries.
std::vector<BYTE> ListPorts(LPCWSTR serverName, DWORD level, DWORD* count) {
  std::vector<BYTE> block;
  DWORD needed = 0;
  // The first pass has an empty block and only learns the size. If it reports 400 bytes the second
  // pass offers 400, and if a new port raises the need to 460 the third offers 460.
  for (int attempt = 0; attempt < 3; ++attempt) {
    *count = 0;
    if (EnumPortsW(const_cast<LPWSTR>(serverName), level, block.empty() ? nullptr : block.data(), DWORD(block.size()),
                   &needed, count))
      return block;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) break;
    block.assign(needed, 0);
  }
  *count = 0;
  // Callers loop up to the count, so the zero keeps them off the null data pointer of an empty
  // block.
  return {};
}

bool ReadJob(HANDLE printer, DWORD jobId, std::vector<BYTE>* block) {
  DWORD needed = 0;
  // This call is expected to fail; only the size it leaves in `needed` matters.
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (!needed) return false;
  block->assign(needed, 0);
  return GetJobW(printer, jobId, 1, block->data(), needed, &needed) != FALSE;
}

bool OpenAll(LPCWSTR printerName, ScopedPrinter* printer) {
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(const_cast<LPWSTR>(printerName), printer->put(), &all) != FALSE;
}

}  // namespace

BOOL PortExists(LPCWSTR portName, LPCWSTR serverName) {
  DWORD count = 0;
  std::vector<BYTE> block = portName ? ListPorts(serverName, 1, &count) : std::vector<BYTE>{};
  auto* ports = reinterpret_cast<PORT_INFO_1W*>(block.data());
  for (DWORD i = 0; i < count; ++i)
    if (ports[i].pName && lstrcmpiW(ports[i].pName, portName) == 0) return TRUE;
  // Replaces whatever error the enumeration left, so a null name, a failed listing and an unlisted
  // port look alike to the caller.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL GetPortMonitorName(LPCWSTR portName, LPCWSTR serverName, LPWSTR buffer, DWORD chars) {
  if (!portName || !buffer || !chars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD count = 0;
  std::vector<BYTE> block = ListPorts(serverName, 2, &count);
  auto* ports = reinterpret_cast<PORT_INFO_2W*>(block.data());
  for (DWORD i = 0; i < count; ++i) {
    if (!ports[i].pPortName || lstrcmpiW(ports[i].pPortName, portName) != 0) continue;
    // Terminated first, so a port without a monitor still yields a valid empty string.
    buffer[0] = 0;
    if (ports[i].pMonitorName) lstrcpynW(buffer, ports[i].pMonitorName, static_cast<int>(chars));
    return TRUE;
  }
  SetLastError(ERROR_UNKNOWN_PORT);
  return FALSE;
}

DWORD GetJobStatus(LPCWSTR printerName, DWORD jobId) {
  ScopedPrinter printer;
  std::vector<BYTE> block;
  // A job with no status bits set also gives 0, so the result alone does not prove a failure.
  if (!printerName || !OpenAll(printerName, &printer) || !ReadJob(printer.get(), jobId, &block)) return 0;
  return reinterpret_cast<JOB_INFO_1W*>(block.data())->Status;
}

BOOL ChangeJobStatus(LPCWSTR printerName, DWORD jobId, DWORD setBits, DWORD clearBits) {
  ScopedPrinter printer;
  std::vector<BYTE> block;
  if (!printerName || !OpenAll(printerName, &printer) || !ReadJob(printer.get(), jobId, &block)) return FALSE;
  auto* job = reinterpret_cast<JOB_INFO_1W*>(block.data());
  // Clearing wins over setting: status 0x10 with setBits 0x03 and clearBits 0x12 becomes 0x13,
  // then 0x01.
  job->Status = (job->Status | setBits) & ~clearBits;
  // Keeps the job's place in the queue; the position read above would otherwise be applied as a
  // move.
  job->Position = JOB_POSITION_UNSPECIFIED;
  return SetJobW(printer.get(), jobId, 1, block.data(), 0);
}

BOOL ControlPortJob(LM_PORT_RECORD* record, DWORD control) {
  if (!record || !record->Printer || control > kPortJobControlCancel) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD command = control == kPortJobControlCancel ? JOB_CONTROL_CANCEL : JOB_CONTROL_LAST_PAGE_EJECTED;
  // Level 0 with no job data sends the command alone and leaves the job's settings untouched.
  return SetJobW(record->Printer, record->JobId, 0, nullptr, command);
}

BOOL SetPortStatus(LM_PORT_RECORD* record, LPCWSTR statusText, DWORD status, DWORD severity) {
  if (!record || status > kLastPortStatus) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PORT_INFO_3W info{status, const_cast<LPWSTR>(statusText), severity};
  return SetPortW(nullptr, record->PortName, 3, reinterpret_cast<LPBYTE>(&info));
}

LPWSTR BuildXcvName(LPCWSTR serverName, LPCWSTR objectName, DWORD kind) {
  if (!objectName || kind < kXcvPort || kind > kXcvMonitor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::u16string name;
  if (serverName) name.append(serverName).append(u"\\");
  name.append(kind == kXcvMonitor ? u",XcvMonitor " : u",XcvPort ").append(objectName);
  // GPTR zeroes the memory, which supplies the terminator that the copy below does not write.
  // Server \\srv, object LPT1: and kind 1 give 20 characters, so 21 are allocated.
  auto* block = static_cast<LPWSTR>(GlobalAlloc(GPTR, (name.size() + 1) * sizeof(WCHAR)));
  if (!block) return nullptr;
  name.copy(block, name.size());
  return block;
}

LPWSTR OpenXcvHandle(LPCWSTR serverName, LPCWSTR objectName, DWORD kind, PHANDLE handle) {
  if (!handle) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *handle = nullptr;
  LPWSTR name = BuildXcvName(serverName, objectName, kind);
  if (!name) return nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(name, handle, &defaults)) {
    // Saved because GlobalFree may change the last error, and the caller needs the one from
    // OpenPrinterW.
    DWORD error = GetLastError();
    GlobalFree(name);
    SetLastError(error);
    return nullptr;
  }
  return name;
}

void CloseXcvHandle(LPWSTR name, HANDLE handle) {
  DWORD error = GetLastError();
  if (name) GlobalFree(name);
  if (handle) ClosePrinter(handle);
  SetLastError(error);
}
