/*
 * Carries a soft run's data over a session the caller has opened, one request and one reply at a
 * time. Uploads are cut into numbered chunks, and results are gathered until the expected size is
 * reached. Each step uses a fresh request and stops at the first failed or refused exchange.
 */
#include "soft_exchange.h"

#include <algorithm>
#include <cstring>

namespace utility {

void SetUnreachable(SOFT_ERROR_INFO* error) {
  if (!error) return;
  std::memset(error, 0, sizeof(*error));
  error->errorCode = SOFT_ERROR_UNREACHABLE;
}

void FetchErrorBlock(POU_SESSION_INFO session, SOFT_ERROR_INFO& error) {
  LM_REQUEST r = MakeRequest(LMREQ_SOFT_GET_ERROR);
  Reply reply;
  if (!Exchange(session, &r, reply) || !reply.Done()) return SetUnreachable(&error);
  std::memcpy(&error, reply.record.data, sizeof(error));  // zero where the reply was shorter
}

bool Upload(POU_SESSION_INFO session, const BYTE* data, DWORD length, SOFT_ERROR_INFO* error) {
  DWORD sent = 0;
  // A length of 0 sends nothing and succeeds. 5032 bytes go as four chunks of 1024 and one of 936.
  for (DWORD sequence = 1; sent < length; ++sequence) {
    // The code is 0 only until the upload layout, laid over the same record, sets its own.
    LM_REQUEST r = MakeRequest(0);
    auto& part = reinterpret_cast<LM_UPLOAD_REQUEST&>(r);
    part.code = LMREQ_SOFT_PUT_DATA;
    part.sequence = sequence;
    part.length = std::min<DWORD>(length - sent, LM_CHUNK_MAX);
    std::memcpy(part.data, data + sent, part.length);
    Reply reply;
    if (!Exchange(session, &r, reply) || !reply.Done()) {
      SetUnreachable(error);
      return false;
    }
    sent += part.length;
  }
  if (error) std::memset(error, 0, sizeof(*error));
  return true;
}

bool FetchResult(POU_SESSION_INFO session, BYTE* buffer, DWORD size, DWORD& filled) {
  filled = 0;
  while (filled < size) {
    LM_REQUEST r = MakeRequest(LMREQ_SOFT_GET_RESULT);
    Reply reply;
    if (!Exchange(session, &r, reply) || !reply.Done()) return false;
    const auto& chunk = reinterpret_cast<const LM_RESULT_CHUNK_REPLY&>(reply.record);
    DWORD count = ChunkBytes(chunk, reply.received, size - filled);
    // Without this stop an empty chunk would be asked for again without end.
    if (count == 0) break;
    std::memcpy(buffer + filled, chunk.data, count);
    filled += count;
  }
  return true;
}

}  // namespace utility
