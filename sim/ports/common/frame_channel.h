// A channel to the printer that carries the frames of printer/device_frame.h: the device channel of a
// USB port, or the control connection of a TCP port. The port monitor's printer-class control codes
// (GetPrinterDataFromPort) are answered over it the same way for both.
#pragma once
#include <winsplp.h>

#include <cstdint>
#include <span>
#include <vector>

#include "printer/device_frame.h"

namespace sim::ports {

class FrameChannel {
 public:
  virtual ~FrameChannel() = default;
  // One request and its reply frame: ERROR_SUCCESS, or the Windows error of a channel that cannot be
  // reached or ends (the channel is then closed and opened again by the next request).
  virtual DWORD Request(uint8_t kind, std::span<const uint8_t> payload, Frame* reply) = 0;
};

// Request and check the reply: ERROR_SUCCESS with its payload, ERROR_BAD_COMMAND when the printer
// refused the request, ERROR_INVALID_DATA for a reply of the wrong kind.
DWORD Exchange(FrameChannel& channel, uint8_t kind, std::span<const uint8_t> payload,
               std::vector<uint8_t>* reply);

// GetPrinterDataFromPort for IOCTL_USBPRINT_GET_LPT_STATUS, _VENDOR_GET_COMMAND and _SOFT_RESET over the
// channel; status block answers (vendor command 1) are cut to `statusBytes`. TRUE, or FALSE with the
// last error set.
BOOL AnswerControlCode(FrameChannel& channel, DWORD control, LPCWSTR valueName, const void* in, DWORD inSize,
                       void* out, DWORD outSize, LPDWORD returned, size_t statusBytes);

}  // namespace sim::ports
