// The status, feed and stored-choice codes of the first server.
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/job_logs.h"
#include "langmon/monitor_session.h"
#include "langmon/request_codes.h"
#include "langmon/request_ops.h"
#include "langmon/request_user_choice.h"
#include "langmon/send_loop.h"

namespace {

constexpr BYTE kCleaningCartridge = 0x90;
constexpr DWORD kStatusPrefixBytes = 8;

// On failure the bytes are filled with 0xFF, so old contents of port->Status never pass for a
// fresh reading.
void FillStatus(LM_PORT_RECORD* port, BOOL ok, DWORD bytes, LM_REPLY* reply) {
  if (ok)
    std::memcpy(reply->data, port->Status, bytes);
  else
    std::memset(reply->data, 0xFF, bytes);
}

LPCWSTR OrNull(const WCHAR* text) { return text[0] ? text : nullptr; }

// The error-log block of an API request, its path terminated inside the block.
RequestBlocks ErrorLogBlocks(const BYTE* block, DWORD flags) {
  // The block is copied out of the request, so terminating the path leaves the request untouched.
  RequestBlocks blocks;
  blocks.escapeFlags = flags;
  std::memcpy(&blocks.errorLog, block, sizeof blocks.errorLog);
  blocks.errorLog.path[kLmPathChars - 1] = 0;
  return blocks;
}

// Only the value 1 cuts; every other value feeds without cutting.
DWORD FeedMode(DWORD value) { return value == 1 ? kFeedAndCut : kFeedOnly; }

// The feed of codes 2, 7, 10 and 11 on a held port.
void Feed(LM_PORT_RECORD* port, HANDLE session, const LM_REQUEST& request, const RequestBlocks* blocks) {
  bool options = request.code == LMREQ_TAPE_FEED2 || request.code == LMREQ_TAPE_FEED2_API;
  // The two INT32 values fill the first 8 data bytes and are used only by the codes with options.
  INT32 cut[2];
  std::memcpy(cut, request.data, sizeof cut);
  if (options)
    RunTapeFeedWithOptionsHeld(port, session, request.value == 1, cut, blocks);
  else
    RunTapeFeedHeld(port, session, port->Status[4] == kCleaningCartridge ? kFeedCleaning : FeedMode(request.value),
                    blocks);
}

}  // namespace

RequestBlocks TapeWidthApiBlocks(const LM_NAMED_REQUEST& request) {
  RequestBlocks blocks = ErrorLogBlocks(request.data.tapeWidth.errorLog, kEscapeErrorLog | kEscapeTapeRecord);
  std::memcpy(blocks.tapeRecordPath, request.data.tapeWidth.recordPath, sizeof blocks.tapeRecordPath);
  blocks.tapeRecordPath[kLmPathChars - 1] = 0;
  return blocks;
}

RequestBlocks FeedApiBlocks(const LM_REQUEST& request) {
  // The second feed code carries its two 4-byte cut values first, so its error-log block starts at
  // offset 8; in the other it starts at 0.
  return ErrorLogBlocks(request.code == LMREQ_TAPE_FEED2_API ? request.data + 8 : request.data, kEscapeErrorLog);
}

void AnswerStatus(LM_PORT_RECORD* port, LM_REPLY* reply) {
  // The query runs before FillStatus copies port->Status. The reply is marked done even when it
  // fails, so the 0xFF bytes are the only sign of failure.
  FillStatus(port, QueryPrinterStatus(port, FALSE, nullptr, nullptr, 0), kStatusPrefixBytes, reply);
  reply->status = LM_STATUS_DONE;
}

void AnswerCheckConnect(LM_PORT_RECORD* port, LM_REPLY* reply) {
  // Every outcome other than kConnectAnswered is sent as 0, and the request still counts as done.
  DWORD answer = CheckConnection(port) == kConnectAnswered ? LM_CONNECT_ANSWERED : 0;
  std::memcpy(reply->data, &answer, sizeof answer);
  reply->status = LM_STATUS_DONE;
}

void AnswerTapeWidth(LM_PORT_RECORD* port, const RequestCaller& caller, DWORD mode, BOOL tapeCheck,
                     LM_REPLY* reply) {
  BOOL ok = QueryPrinterStatus(port, tapeCheck, OrNull(caller.computerName), OrNull(caller.userName), mode);
  FillStatus(port, ok, kLmStatusBlockSize, reply);
  // Unlike AnswerStatus, a failed query also shows in the reply's status, which stays 0.
  reply->status = ok ? LM_STATUS_DONE : 0;
}

void AnswerTapeWidthApi(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_NAMED_REQUEST& request,
                        LM_REPLY* reply) {
  RequestBlocks blocks = TapeWidthApiBlocks(request);
  reply->status = 0;
  RequestPortJob job(port);
  // Declared after job, act is destroyed first, so the thread has its own identity back before job
  // ends.
  ActAsCaller act(caller);
  if (!job || !act.ok()) {
    FillStatus(port, FALSE, kLmStatusBlockSize, reply);
    return;
  }
  // The port is already held by job, hence the Held variant of the query.
  BOOL ok = QueryPrinterStatusHeld(port, TRUE, OrNull(caller.computerName), OrNull(caller.userName), 0, &blocks);
  FillStatus(port, ok, kLmStatusBlockSize, reply);
  if (ok) {
    ApplyRequestBlocks(port, &blocks);
    // A failed write turns the whole request into a failure: the reply then carries valid status
    // bytes but status 0.
    ok = WriteTapeWidthRecord(port);
    if (!ok) FinishTapeWidthRecord(port);
  }
  // Reached whether or not the query or the write succeeded; the early return above comes before
  // any blocks are handed to the port.
  FreePathBlocks(port);
  reply->status = ok ? LM_STATUS_DONE : 0;
}

void AnswerTapeFeed(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_REQUEST& request, LM_REPLY* reply) {
  // Set before any work, so a busy port or a missing session is still answered as done; the user
  // learns of it from the messages shown below.
  reply->status = LM_STATUS_DONE;
  RequestPortJob job(port);
  if (!job) {
    ShowPortBusy(port, nullptr, nullptr);
    return;
  }
  HANDLE session = OpenRequestSession(port, OrNull(caller.computerName), OrNull(caller.userName));
  if (!session) {
    ReportRequestCancelled(port, nullptr);
    return;
  }
  Feed(port, session, request, nullptr);
  CloseMonitorSession(session);
}

void AnswerTapeFeedApi(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_REQUEST& request,
                       LM_REPLY* reply) {
  RequestBlocks blocks = FeedApiBlocks(request);
  // Here the status starts at 0 and becomes done only after the feed has been run, so the API
  // caller can tell a busy port, a refused identity or a missing session from a feed that was
  // started.
  reply->status = 0;
  RequestPortJob job(port);
  if (!job) {
    ShowPortBusy(port, nullptr, &blocks);
    return;
  }
  ActAsCaller act(caller);
  // This exit precedes ApplyRequestBlocks, so there are no path blocks to free yet.
  if (!act.ok()) return;
  ApplyRequestBlocks(port, &blocks);
  HANDLE session = OpenRequestSession(port, nullptr, nullptr);
  if (!session) {
    ApplyRequestBlocks(port, &blocks);
    ReportRequestCancelled(port, &blocks);
  } else {
    Feed(port, session, request, &blocks);
    CloseMonitorSession(session);
    reply->status = LM_STATUS_DONE;
  }
  FreePathBlocks(port);
}

void AnswerSaveUserChoice(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_NAMED_REQUEST& request,
                          LM_REPLY* reply) {
  reply->status = 0;
  // The port's own process may save for whatever account the request names. Another local caller
  // may save only under its own computer and user name, and a remote one is turned away because
  // IsCallersIdentity is false for it.
  if (!caller.ownProcess && !IsCallersIdentity(caller, request.computerName, request.userName)) return;
  if (SaveUserDialogSettings(port, request.computerName, request.userName, request.data.userChoice))
    reply->status = LM_STATUS_DONE;
}
