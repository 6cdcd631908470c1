#include <winspool.h>

#include <cstring>
#include <vector>

#include "common/scoped_handles.h"
#include "driver/common/model.h"
#include "driver/common/string_helpers.h"
#include "langmon/port_io.h"
#include "langmon/spooler_wrappers.h"
#include "langmon/status_block.h"

namespace {

constexpr WCHAR kXcvMonitorPrefix[] = u",XcvMonitor ";
constexpr WCHAR kSetStatusSize[] = u"SetKxStatusSize";
constexpr int kMonitorNameChars = 260;

// What the TCP/IP port monitor is told: the port and the size of the block it should pass up.
struct STATUS_SIZE_RECORD {
  WCHAR portName[32];
  DWORD statusSize;
};
static_assert(sizeof(STATUS_SIZE_RECORD) == 68 && offsetof(STATUS_SIZE_RECORD, statusSize) == 64);

}  // namespace

BOOL FindPortMonitorName(LPCWSTR portName, LPWSTR monitorName) {
  return GetPortMonitorName(portName, nullptr, monitorName, kMonitorNameChars);
}

BOOL SendStatusSize(LPCWSTR portName) {
  // Model B's port monitors pass its short block up as it is.
  if constexpr (!kModelA) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  STATUS_SIZE_RECORD record{};
  // The record has room for 31 characters and the terminator; a longer name names no port of ours.
  if (!portName || WideLength(portName) >= int(std::size(record.portName))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WCHAR monitor[kMonitorNameChars];
  if (!FindPortMonitorName(portName, monitor) || monitor[0] == 0) return FALSE;
  WCHAR xcvName[std::size(kXcvMonitorPrefix) + kMonitorNameChars];
  CopyString(xcvName, int(std::size(xcvName)), kXcvMonitorPrefix);
  AppendString(xcvName, int(std::size(xcvName)), monitor);
  ScopedPrinter xcv;
  if (!OpenPrinterHandle(xcvName, nullptr, xcv)) return FALSE;
  CopyString(record.portName, int(std::size(record.portName)), portName);
  record.statusSize = DWORD(status::kBlockSize);
  DWORD needed = 0, xcvStatus = 0;
  XcvDataW(xcv.get(), kSetStatusSize, reinterpret_cast<PBYTE>(&record), sizeof record, nullptr, 0, &needed, &xcvStatus);
  return TRUE;
}
