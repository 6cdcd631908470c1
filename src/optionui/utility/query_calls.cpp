// The status and tape queries and the connection test.
#include <cstring>

#include "reply_reading.h"
#include "utility_calls.h"

namespace utility {

namespace {

constexpr DWORD kStatusBytes = 8;
constexpr DWORD kTapeRecordBytes = 12;

}  // namespace

// The reply's status is not looked at: once the exchange succeeds the call returns 1 with the
// reply's value, so a monitor that refuses still counts as connected. A failed connection leaves 0
// in `value`.
int CheckConnect(const PrinterName& p, DWORD* value) {
  if (!value) return 0;
  *value = 0;
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  LM_REQUEST r = MakeRequest(LMREQ_CHECK_CONNECT);
  Reply reply;
  if (!Exchange(s.get(), &r, reply)) return 0;
  *value = reply.Value();
  return 1;
}

int GetKXStatus(const PrinterName& p, BYTE* status) {
  if (!status) return 0;
  // No size is passed, so the caller must give room for 8 bytes. They start as 0xFF, which is what
  // a failure or a refusal leaves behind.
  std::memset(status, 0xFF, kStatusBytes);
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  LM_REQUEST r = MakeRequest(LMREQ_GET_STATUS);
  Reply reply;
  if (!Exchange(s.get(), &r, reply)) return 0;
  // A refusal still returns 1; the caller can tell it by the untouched 0xFF bytes.
  if (reply.Done()) std::memcpy(status, reply.record.data, kStatusBytes);
  return 1;
}

int GetTapeWidthBlock(const PrinterName& p, BYTE* buffer, DWORD size, DWORD code, DWORD value, const BYTE* recordPath,
                      const BYTE* errorLog) {
  if (!buffer) return 0;
  std::memset(buffer, 0xFF, size);
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  LM_REQUEST r = MakeRequest(code, value);
  // This code's layout has the names 4 bytes earlier, computer at 4 and user at 516, so the same
  // record is filled through another type. The computer name then lies where other requests carry
  // `value`.
  if (code == LMREQ_GET_TAPE_WIDTH_API) {
    auto& named = reinterpret_cast<LM_NAMED_REQUEST&>(r);
    SetIdentity(p, named.computerName, named.userName);
    if (recordPath) std::memcpy(named.data.tapeWidth.recordPath, recordPath, LM_RECORD_PATH_BYTES);
    if (errorLog) std::memcpy(named.data.tapeWidth.errorLog, errorLog, LM_ERROR_LOG_BYTES);
  } else {
    SetIdentity(p, r.computerName, r.userName);
  }
  Reply reply;
  if (!Exchange(s.get(), &r, reply) || !reply.Done()) return 0;
  // Replaces the 0xFF filling once data is certain: a 2000-byte buffer gets 1032 bytes of reply
  // and 968 zeroes.
  std::memset(buffer, 0, size);
  std::memcpy(buffer, reply.record.data, ReceivedData(reply.received, size));
  return 1;
}

int GetTapeWidthRecord(const PrinterName& p, BYTE* record) {
  if (!record) return 0;
  std::memset(record, 0xFF, kTapeRecordBytes);
  Session s(OpenWithWakeUp(p));
  if (!s) return 0;
  LM_REQUEST r = MakeRequest(LMREQ_GET_TAPE_WIDTH);
  SetIdentity(p, r.computerName, r.userName);
  Reply reply;
  if (!Exchange(s.get(), &r, reply) || !reply.Done()) return 0;
  std::memcpy(record, reply.record.data, kTapeRecordBytes);  // zero where the reply was shorter
  return 1;
}

}  // namespace utility
