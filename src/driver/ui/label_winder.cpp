/*
 * Answers whether pages go out reversed through a chain of three tests, each run only if the one
 * before it passed: the spooler's port data, the printer's status block, then the merged settings.
 */
#include "driver/ui/label_winder.h"

#include <winspool.h>

#include "driver/common/model.h"
#include "driver/common/spooler_buffer.h"
#include "driver/ui/maker_tcp_port.h"
#include "driver/ui/tape_status_request.h"

namespace {

constexpr size_t kWinderByte = 32;

template <class DM>
INT32 ReverseForWinder(const DM& dm) {
  // The test depends on the template parameter, so a DEVMODE type without the member takes the 0
  // branch instead of failing to compile.
  if constexpr (requires { dm.reverseForWinder; })
    return dm.reverseForWinder;
  else
    return 0;
}

bool BeginsWith(LPCWSTR text, const char16_t (&prefix)[4]) {
  // A text shorter than three characters fails at its terminator, so nothing past its end is read.
  for (int i = 0; i < 3; ++i)
    if (!text || text[i] != prefix[i]) return false;
  return true;
}

bool PortQualifies(HANDLE printer) {
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 2) || !info.as<PRINTER_INFO_2W>()) return false;
  const PRINTER_INFO_2W* pi = info.as<PRINTER_INFO_2W>();
  if (BeginsWith(pi->pPortName, u"USB")) return true;
  // Only the TCP branch looks at the offline status; a USB port has already passed above.
  return BeginsWith(pi->pPortName, u"TCP") && IsMakerTcpPort(pi->pPortName) && !(pi->Status & PRINTER_STATUS_OFFLINE);
}

bool PrinterAsksReverse(LPCWSTR printerName) {
  BYTE block[kTapeStatusBlockSize] = {};
  return AskTapeStatusBlock(printerName, block, kTapeStatusUnchecked, false) && block[kWinderByte] == 1;
}

}  // namespace

bool WantsReverseForWinder(HANDLE printer, LPCWSTR printerName, const PRIVATE_DEVMODE& merged) {
  if constexpr (kModelA)
    return PortQualifies(printer) && PrinterAsksReverse(printerName) && ReverseForWinder(merged) == 1;
  else
    return false;
}
