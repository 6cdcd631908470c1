// The tape feeds: plain, with the error-log block, and with the cut handling the caller's DEVMODE holds.
#include <cstring>

#include "utility_calls.h"

namespace utility {

namespace {

constexpr WORD kPrivateBytesNeeded = 160;
constexpr DWORD kPriorityFlagsAt = 152;  // in the private part
constexpr DWORD kCutValueAt = 156;

// The cut handling, when the DEVMODE is of the caller's form and carries the driver's private part.
bool CutOptions(const CallerDevmode& dm, INT32 (&out)[2]) {
  if (!dm.bytes || dm.size != dm.publicSize || dm.extra < kPrivateBytesNeeded) return false;
  std::memcpy(&out[0], dm.bytes + dm.publicSize + kPriorityFlagsAt, sizeof(INT32));
  std::memcpy(&out[1], dm.bytes + dm.publicSize + kCutValueAt, sizeof(INT32));
  return true;
}

int Send(const PrinterName& p, const LM_REQUEST& r) {
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  Reply reply;
  return Exchange(s.get(), &r, reply) ? 1 : 0;
}

}  // namespace

int PlainTapeFeed(const PrinterName& p, DWORD value, bool api, const BYTE* errorLog) {
  LM_REQUEST r = MakeRequest(api ? LMREQ_TAPE_FEED_API : LMREQ_TAPE_FEED, value);
  SetIdentity(p, r.computerName, r.userName);
  if (api && errorLog) std::memcpy(r.data, errorLog, LM_ERROR_LOG_BYTES);
  return Send(p, r);
}

int TapeFeed(const PrinterName& p, DWORD value, const CallerDevmode& devmode, bool api, const BYTE* errorLog) {
  INT32 cut[2] = {};
  if (!CutOptions(devmode, cut)) return PlainTapeFeed(p, value, api, errorLog);
  LM_REQUEST r = MakeRequest(api ? LMREQ_TAPE_FEED2_API : LMREQ_TAPE_FEED2, value);
  SetIdentity(p, r.computerName, r.userName);
  auto& options = reinterpret_cast<LM_FEED_OPTIONS&>(r.data);
  options.cutOptions[0] = cut[0];
  options.cutOptions[1] = cut[1];
  if (api && errorLog) std::memcpy(options.errorLog, errorLog, LM_ERROR_LOG_BYTES);
  return Send(p, r);
}

}  // namespace utility
