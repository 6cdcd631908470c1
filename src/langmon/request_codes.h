// The first server's operations by request code. Each gets the request copied into a zeroed full-size
// record with its texts terminated, and fills the reply.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "langmon/port_record.h"
#include "langmon/request_caller.h"
#include "langmon/request_ops.h"

// The request as it came in, full size and zero-padded, in each layout.
union RequestCopy {
  LM_REQUEST plain;
  LM_NAMED_REQUEST named;
  LM_UPLOAD_REQUEST upload;
  BYTE bytes[sizeof(LM_REQUEST)];
};
static_assert(sizeof(LM_REQUEST) == 2072 && sizeof(RequestCopy) == 2072);
static_assert(offsetof(LM_REQUEST, computerName) == 8 && offsetof(LM_REQUEST, userName) == 520);
static_assert(offsetof(LM_REQUEST, data) == 1032 && offsetof(LM_NAMED_REQUEST, userName) == 516);
static_assert(offsetof(LM_NAMED_REQUEST, data) == 1028 && offsetof(LM_UPLOAD_REQUEST, data) == 12);

// The copy the operations work on: the `length` bytes that came (at most the record's size) on a zeroed
// record, the identity texts of the code's layout ended inside their fields.
void CopyRequest(const BYTE* request, DWORD length, RequestCopy* copy);
// The request-local blocks of codes 6 (error log and tape-width record) and 7, 11 (error log), their
// paths ended inside their fields.
RequestBlocks TapeWidthApiBlocks(const LM_NAMED_REQUEST& request);
RequestBlocks FeedApiBlocks(const LM_REQUEST& request);

void AnswerStatus(LM_PORT_RECORD* port, LM_REPLY* reply);                    // 1
void AnswerCheckConnect(LM_PORT_RECORD* port, LM_REPLY* reply);              // 3
void AnswerTapeWidth(LM_PORT_RECORD* port, const RequestCaller& caller, DWORD mode, BOOL tapeCheck,
                     LM_REPLY* reply);                                       // 5, 12
void AnswerTapeWidthApi(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_NAMED_REQUEST& request,
                        LM_REPLY* reply);                                    // 6
void AnswerTapeFeed(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_REQUEST& request,
                    LM_REPLY* reply);                                        // 2, 10
void AnswerTapeFeedApi(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_REQUEST& request,
                       LM_REPLY* reply);                                     // 7, 11
void AnswerSaveUserChoice(LM_PORT_RECORD* port, const RequestCaller& caller, const LM_NAMED_REQUEST& request,
                          LM_REPLY* reply);                                  // 33
