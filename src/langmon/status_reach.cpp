/*
 * Decides whether the printer counts as gone from what the port record already holds, without
 * asking the device. A failure message counts on any port; a status code counts only on Bluetooth
 * ports.
 */
#include <algorithm>

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"

namespace {

#ifdef ORBELL_MODEL_A
constexpr DWORD kLostIds[] = {msg::kWriteFailed, msg::kStatusReadFailed, msg::kStatusReadFailedBt, msg::kNotConnected,
                              msg::kNotConnectedBt};
constexpr BYTE kBtLostCodes[] = {status::kCodeSwitchedOff, status::kCodeOffline};
#else
constexpr DWORD kLostIds[] = {msg::kWriteFailed, msg::kStatusReadFailedB, msg::kStatusReadFailedBt, msg::kNotConnectedB,
                              msg::kNotConnectedBt};
constexpr BYTE kBtLostCodes[] = {status::kCodeSwitchedOff};
#endif

// Both arguments must deduce the same T, hence the cast at the call with the message id.
template <typename T, size_t N>
bool Holds(const T (&set)[N], T value) {
  return std::find(std::begin(set), std::end(set), value) != std::end(set);
}

}  // namespace

BOOL IsPrinterUnreachable(const LM_PORT_RECORD* port) {
  // A non-zero LastError, where WaitPrinterStatus stores printer errors, keeps the message from
  // counting.
  if (port->LastError == 0 && Holds(kLostIds, DWORD(port->ErrorMessageId))) return TRUE;
  // A Bluetooth printer that switched off or left the link reads as gone.
  bool bluetooth = IsBtPort(port) || IsBlePort(port);
  return bluetooth && Holds(kBtLostCodes, port->Status[status::kError]) ? TRUE : FALSE;
}
