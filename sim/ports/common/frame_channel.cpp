#include "common/frame_channel.h"

#include <algorithm>
#include <cstring>

namespace sim::ports {

DWORD Exchange(FrameChannel& channel, uint8_t kind, std::span<const uint8_t> payload,
               std::vector<uint8_t>* reply) {
  Frame answer;
  if (DWORD e = channel.Request(kind, payload, &answer)) return e;
  if (answer.kind == frame::kError) return ERROR_BAD_COMMAND;
  if (answer.kind != frame::ReplyOf(kind)) return ERROR_INVALID_DATA;
  *reply = std::move(answer.payload);
  return ERROR_SUCCESS;
}

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

constexpr uint8_t kStatusRead = 1;

}  // namespace

BOOL AnswerControlCode(FrameChannel& channel, DWORD control, LPCWSTR valueName, const void* in, DWORD inSize,
                       void* out, DWORD outSize, LPDWORD returned, size_t statusBytes) {
  if (!returned) return Fail(ERROR_INVALID_PARAMETER);
  *returned = 0;
  if (valueName && *valueName) return Fail(ERROR_NOT_SUPPORTED);  // only control codes are answered
  if ((inSize && !in) || (outSize && !out)) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> answer;
  DWORD e = ERROR_SUCCESS;
  size_t most = outSize;
  switch (control) {
    case IOCTL_USBPRINT_GET_LPT_STATUS:
      if (outSize < 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
      e = Exchange(channel, frame::kLptStatus, {}, &answer);
      if (!e && answer.size() != 1) e = ERROR_INVALID_DATA;
      break;
    case IOCTL_USBPRINT_VENDOR_GET_COMMAND: {
      if (inSize < 3) return Fail(ERROR_INVALID_PARAMETER);
      auto request = std::span(static_cast<const uint8_t*>(in), 3);
      e = Exchange(channel, frame::kVendor, request, &answer);
      if (request[0] == kStatusRead) most = std::min(most, statusBytes);
      break;
    }
    case IOCTL_USBPRINT_SOFT_RESET:
      e = Exchange(channel, frame::kSoftReset, {}, &answer);
      most = 0;
      break;
    default:
      return Fail(ERROR_INVALID_FUNCTION);
  }
  if (e) return Fail(e);
  size_t n = std::min(most, answer.size());
  if (n) std::memcpy(out, answer.data(), n);
  *returned = static_cast<DWORD>(n);
  return TRUE;
}

}  // namespace sim::ports
