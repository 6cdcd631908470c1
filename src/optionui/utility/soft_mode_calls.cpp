// The start and end of a soft run; its state is the monitor's.
#include "soft_exchange.h"
#include "utility_calls.h"

namespace utility {

namespace {

// No session, a failed exchange and a refusal all come back as the same 0.
int StatusOf(const PrinterName& p, DWORD code) {
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  LM_REQUEST r = MakeRequest(code);
  Reply reply;
  return Exchange(s.get(), &r, reply) && reply.Done() ? 1 : 0;
}

}  // namespace

int SoftStart(const PrinterName& p) { return StatusOf(p, LMREQ_SOFT_START); }

int SoftEnd(const PrinterName& p) { return StatusOf(p, LMREQ_SOFT_END); }

int SoftStart2(const PrinterName& p, DWORD value, SOFT_ERROR_INFO* error) {
  Session s(OpenWithWakeUp(p));
  // This comes before the null check on `error`, which SetUnreachable does itself.
  if (!s) {
    SetUnreachable(error);
    return 0;
  }
  if (!error) return 0;
  LM_REQUEST r = MakeRequest(LMREQ_SOFT_START2, value);
  Reply reply;
  if (!Exchange(s.get(), &r, reply)) {
    SetUnreachable(error);
    return 0;
  }
  // Success leaves `error` as the caller had it.
  if (reply.Done()) return 1;
  // The refusal's details are a second request on the same session.
  FetchErrorBlock(s.get(), *error);
  return 0;
}

// Sends the same code as SoftEnd. `errorCode` may be null; it is written when no session opens,
// and success leaves it alone.
int SoftEnd2(const PrinterName& p, DWORD* errorCode) {
  Session s(OpenWithWakeUp(p));
  if (!s) {
    if (errorCode) *errorCode = SOFT_ERROR_UNREACHABLE;
    return 0;
  }
  LM_REQUEST r = MakeRequest(LMREQ_SOFT_END);
  Reply reply;
  return Exchange(s.get(), &r, reply) && reply.Done() ? 1 : 0;
}

}  // namespace utility
