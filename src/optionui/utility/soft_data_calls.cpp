// A soft run's data: uploaded, run, and its result fetched into the caller's file or buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/scoped_handles.h"
#include "soft_exchange.h"
#include "utility_calls.h"

namespace utility {

namespace {

constexpr DWORD kHeadBytes = sizeof(SOFT_ERROR_INFO);  // the run's head the monitor skips

// The run: false when the exchange failed (`refused` false) or the monitor refused (`refused` true).
bool Run(POU_SESSION_INFO session, DWORD code, DWORD answer, DWORD& size, bool& refused) {
  LM_REQUEST r = MakeRequest(code, answer);
  Reply reply;
  refused = false;
  if (!Exchange(session, &r, reply)) return false;
  refused = !reply.Done();
  // The announced size is capped before a caller allocates by it.
  size = BelievedSize(reply.Value());
  return !refused;
}

bool WriteAll(HANDLE file, const BYTE* bytes, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    DWORD written = 0;
    // A write that succeeds with zero bytes counts as a failure, since the loop would otherwise
    // never end.
    if (!WriteFile(file, bytes + done, size - done, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

}  // namespace

int SoftSetData(const PrinterName& p, const BYTE* data, DWORD length, HANDLE file, DWORD answer) {
  if (!file) return 0;
  Session s(OpenWithWakeUp(p));
  // Null data is accepted with length 0; nothing is uploaded then and the run still follows. The
  // data goes out as given, so it must already contain its own head.
  if (!s || (length && !data) || !Upload(s.get(), data, length, nullptr)) return 0;
  DWORD size = 0;
  bool refused = false;
  if (!Run(s.get(), LMREQ_SOFT_RUN, answer, size, refused)) return 0;
  // An empty result still gets one byte, so that a null block can only mean a failed allocation.
  auto result = AllocHeapBlock<BYTE>(size ? size : 1);
  if (!result) return 0;
  DWORD filled = 0;
  FetchResult(s.get(), result.get(), size, filled);  // stops early; the rest stays zero
  return WriteAll(file, result.get(), size) ? 1 : 0;
}

int SoftSetData2(const PrinterName& p, const BYTE* data, DWORD length, DWORD answer, BYTE* result, DWORD* resultSize,
                 SOFT_ERROR_INFO* error) {
  Session s(OpenWithWakeUp(p));
  // The session is tried before the arguments are checked, so an unreachable printer is reported
  // even when another argument is bad.
  if (!s) {
    SetUnreachable(error);
    return 0;
  }
  // A nonzero `answer` needs a result buffer with room; with 0 the buffer may be null and just the
  // error block is delivered.
  if (!data || !length || !error || (answer && (!result || !resultSize || !*resultSize))) return 0;
  auto staging = AllocHeapBlock<BYTE>(SIZE_T(length) + kHeadBytes);
  if (!staging) {
    SetUnreachable(error);
    return 0;
  }
  // The data goes behind a head left zero, so 5000 bytes are uploaded as 5032.
  std::memcpy(staging.get() + kHeadBytes, data, length);
  if (!Upload(s.get(), staging.get(), length + kHeadBytes, error)) return 0;
  DWORD size = 0;
  bool refused = false;
  if (!Run(s.get(), LMREQ_SOFT_RUN2, answer, size, refused)) {
    // Only a refusal has an error block to fetch; a failed exchange gets code 11 instead.
    if (refused)
      FetchErrorBlock(s.get(), *error);
    else
      SetUnreachable(error);
    return 0;
  }
  // `error` is all zero here, as the successful upload left it.
  if (size == 0) return 0;
  auto whole = AllocHeapBlock<BYTE>(size);
  DWORD filled = 0;
  if (!whole) return 0;
  if (!FetchResult(s.get(), whole.get(), size, filled)) {
    SetUnreachable(error);
    return 0;
  }
  DeliverResult(whole.get(), size, *error, result, resultSize);
  return 1;
}

}  // namespace utility
