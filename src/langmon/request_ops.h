// The printer operations behind the request servers' codes: the status query with its message tables,
// the tape feed with and without cut options, and the soft mode that passes device-settings data to the
// printer. Each runs a short port job of its own on the port record; a port held by a print job or by
// another request is refused without touching that job.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "langmon/port_record.h"

// What a request brings for the port job it runs: its own error-log block and tape-width record path.
// They go into the port record only once the request holds the port, and leave it before it lets go.
struct RequestBlocks {
  DWORD escapeFlags = 0;  // kEscapeErrorLog, kEscapeTapeRecord
  LM_ERROR_LOG_BLOCK errorLog{};
  WCHAR tapeRecordPath[kLmPathChars]{};
};

// The port job of a request, held while the object lives (false: a job or another request has it).
class RequestPortJob {
 public:
  explicit RequestPortJob(LM_PORT_RECORD* port);
  ~RequestPortJob();
  RequestPortJob(const RequestPortJob&) = delete;
  RequestPortJob& operator=(const RequestPortJob&) = delete;
  explicit operator bool() const { return held_; }
  // The soft mode keeps the port job past the request.
  void Keep() { held_ = false; }

 private:
  LM_PORT_RECORD* port_;
  bool held_;
};

// Puts the request's blocks into the port record (after BeginPortJob, which clears them).
void ApplyRequestBlocks(LM_PORT_RECORD* port, const RequestBlocks* blocks);
// Whether the messages of a request with these blocks are to be logged only.
bool RequestSilent(const RequestBlocks* blocks);

// The status query. `tapeCheck`: judge the loaded tape and show its message; `mode` 1 uses message
// table A (model A). Leaves the status in Status.
BOOL QueryPrinterStatus(LM_PORT_RECORD* port, BOOL tapeCheck, LPCWSTR computerName, LPCWSTR userName, DWORD mode);
// The same with the port already held by the caller and the request's blocks.
BOOL QueryPrinterStatusHeld(LM_PORT_RECORD* port, BOOL tapeCheck, LPCWSTR computerName, LPCWSTR userName,
                            DWORD mode, const RequestBlocks* blocks);

inline constexpr DWORD kFeedOnly = 0, kFeedAndCut = 1, kFeedCleaning = 2;
// The feed (mode 0 feed, 1 feed and cut, 2 cleaning) with its dialog in `session` (NULL: messages go
// to the users' sessions). With `Feeding` set it runs inside the print job that holds the port and
// keeps that job's state; otherwise a port held by someone else is refused.
BOOL RunTapeFeed(LM_PORT_RECORD* port, HANDLE session, DWORD mode);
BOOL RunTapeFeedHeld(LM_PORT_RECORD* port, HANDLE session, DWORD mode, const RequestBlocks* blocks);
// The feed with the private DEVMODE's two cut options (NULL: none).
BOOL RunTapeFeedWithOptions(LM_PORT_RECORD* port, HANDLE session, BOOL cut, const INT32* options);
BOOL RunTapeFeedWithOptionsHeld(LM_PORT_RECORD* port, HANDLE session, BOOL cut, const INT32* options,
                                const RequestBlocks* blocks);
// The message of a feed refused because the port is held: shown (unless the request's error log is
// silent), never logged into the job that holds the port.
void ShowPortBusy(LM_PORT_RECORD* port, HANDLE session, const RequestBlocks* blocks);
// Shows message `id` in `session` (NotifyUser without one) unless silent, and logs it.
void ShowRequestMessage(LM_PORT_RECORD* port, HANDLE session, DWORD id, const RequestBlocks* blocks);

// The status-monitor session of a request for the computer and user (with the fallbacks: the computer
// alone, then up to five tries without identity); NULL when none opened.
HANDLE OpenRequestSession(LM_PORT_RECORD* port, LPCWSTR computerName, LPCWSTR userName);
// No session for a feed: message 1302 shown (unless silent) and logged.
void ReportRequestCancelled(LM_PORT_RECORD* port, const RequestBlocks* blocks);
