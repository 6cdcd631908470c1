// The first server's dispatcher: every request gets one 1036-byte reply, then its message is released.
#include <algorithm>
#include <cstring>

#include "langmon/port_guard.h"
#include "langmon/request_codes.h"
#include "langmon/request_servers.h"
#include "langmon/request_soft_mode.h"

void CopyRequest(const BYTE* request, DWORD length, RequestCopy* copy) {
  std::memset(copy, 0, sizeof *copy);
  // A null request leaves the record all zero, and bytes past its 2072 are dropped. The code is
  // read only from the copy, so a request shorter than four bytes still yields a defined value.
  if (request) std::memcpy(copy->bytes, request, std::min<DWORD>(length, sizeof copy->bytes));
  DWORD code = copy->plain.code;
  // The layout must be picked before ending the texts. The named layout's user name starts at byte
  // 516 and the plain one's at 520, so a terminator placed by the wrong layout lands inside a
  // neighbouring text.
  if (code == LMREQ_GET_TAPE_WIDTH_API || code == LMREQ_SAVE_USER_CHOICE) {
    copy->named.computerName[LM_NAME_CHARS - 1] = 0;
    copy->named.userName[LM_NAME_CHARS - 1] = 0;
  } else if (code != LMREQ_SOFT_PUT_DATA) {
    // Upload requests are left out because their data starts at byte 12; these zeros would
    // overwrite uploaded bytes.
    copy->plain.computerName[LM_NAME_CHARS - 1] = 0;
    copy->plain.userName[LM_NAME_CHARS - 1] = 0;
  }
}

namespace {

void SoftCode(LM_PORT_RECORD* port, const RequestCaller& caller, const RequestCopy& request, DWORD length,
              LM_REPLY* reply) {
  DWORD code = request.plain.code;
  // Starting comes before the holder check, since the caller holds no soft mode yet.
  if (code == LMREQ_SOFT_START || code == LMREQ_SOFT_START2)
    return SoftStart(port, code, request.plain.value, caller.processId, reply);
  if (code == LMREQ_SOFT_GET_ERROR) return SoftGetError(port, reply);
  if (!SoftModeHeldBy(port, caller.processId)) return;  // no soft mode of this caller's to go on with
  switch (code) {
    case LMREQ_SOFT_END:
    case LMREQ_SOFT_END2:
      return SoftEnd(port, code, reply);
    case LMREQ_SOFT_RUN:
    case LMREQ_SOFT_RUN2:
      return SoftRun(port, request.plain.value, reply);
    case LMREQ_SOFT_PUT_DATA:
      // The received length goes along because the padded copy no longer shows how much came: of
      // 20 bytes, only 8 can be upload data.
      return SoftPutData(port, request.upload, length, reply);
    case LMREQ_SOFT_GET_RESULT:
      return SoftGetResult(port, reply);
  }
}

void Serve(LM_PORT_RECORD* port, const RequestCaller& caller, const RequestCopy& request, DWORD length,
           LM_REPLY* reply) {
  DWORD code = request.plain.code;
  // The ping stands before the remote check, so other computers get an answer too.
  if (code == LMREQ_PING) {
    reply->status = LM_STATUS_DONE;
    return;
  }
  // Returning without touching the reply is the refusal: its status stays zero.
  if (length < sizeof(DWORD) || (caller.remote && ChangesState(code))) return;
  switch (code) {
    case LMREQ_GET_STATUS:
      return AnswerStatus(port, reply);
    case LMREQ_TAPE_FEED:
    case LMREQ_TAPE_FEED2:
      return AnswerTapeFeed(port, caller, request.plain, reply);
    case LMREQ_CHECK_CONNECT:
      return AnswerCheckConnect(port, reply);
    case LMREQ_GET_TAPE_WIDTH2:
      return AnswerTapeWidth(port, caller, 0, TRUE, reply);
    case LMREQ_GET_TAPE_WIDTH_API:
      return AnswerTapeWidthApi(port, caller, request.named, reply);
    case LMREQ_TAPE_FEED_API:
    case LMREQ_TAPE_FEED2_API:
      return AnswerTapeFeedApi(port, caller, request.plain, reply);
    case LMREQ_GET_TAPE_WIDTH3:
      // Value 2 is passed on as the mode but turns the tape check off. Outside model A the reply
      // stays zero.
      if constexpr (kModelA) AnswerTapeWidth(port, caller, request.plain.value, request.plain.value != 2, reply);
      return;
    case LMREQ_SAVE_USER_CHOICE:
      return AnswerSaveUserChoice(port, caller, request.named, reply);
  }
  if (code >= LMREQ_SOFT_START && code <= LMREQ_SOFT_GET_ERROR) SoftCode(port, caller, request, length, reply);
}

}  // namespace

// Serve refuses remote callers by this list alone, so a new code that changes something has to be
// added here. The soft range must match the one Serve forwards.
bool ChangesState(DWORD code) {
  switch (code) {
    case LMREQ_TAPE_FEED:
    case LMREQ_GET_TAPE_WIDTH_API:
    case LMREQ_TAPE_FEED_API:
    case LMREQ_TAPE_FEED2:
    case LMREQ_TAPE_FEED2_API:
    case LMREQ_SAVE_USER_CHOICE:
      return true;
  }
  return code >= LMREQ_SOFT_START && code <= LMREQ_SOFT_GET_ERROR;
}

void WINAPI DispatchRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID record, LPBYTE request,
                            DWORD length) {
  auto* port = static_cast<LM_PORT_RECORD*>(record);
  RequestCopy copy;
  CopyRequest(request, length, &copy);
  LM_REPLY reply{};
  static_assert(sizeof(LM_REPLY) == 1036);
  {
    PortUse use(port);
    // Without the port's use Serve is skipped, yet the zeroed reply still goes out below. The use
    // ends with this block, before the reply is sent.
    if (use) Serve(port, IdentifyCaller(message), copy, length, &reply);
  }
  RtouResponseMessage(server, message, &reply, sizeof reply);
  RtouCloseMessage(server, message);
}
