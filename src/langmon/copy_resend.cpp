// Copies 2 and on: the job data file sent again, a copy at a time, through the same override walk,
// page counting and pacing as the first copy.
#include <algorithm>
#include <cstring>

#include "common/scoped_handles.h"
#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/job_data_carry.h"
#include "langmon/job_files.h"
#include "langmon/lm_model.h"
#include "langmon/lmui_commands.h"
#include "langmon/port_io.h"
#include "langmon/print_log_sender.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_protocol.h"

namespace {

constexpr DWORD kPacedWaitMs = 300;
constexpr DWORD kIdleWaitMs = 120000;
constexpr DWORD kMsgNoMemory = 1208, kMsgNoJobData = 1209, kMsgJobDataSeek = 1210, kMsgResetFailed = 1301;
constexpr DWORD kMsgCleaningTape = 7004;

using CopyBuffers = JobDataCarry;

// The status check after each piece, and the job's cancel test: false ends the copy.
bool GoOn(LM_PORT_RECORD* port) {
  ClassifyPrinterStatus(port, port->Status[status::kPhase]);
  return CheckPrinterReady(port, false) && !CheckJobCancelled(port);
}

// One copy from the start of the job data file; true when all of it went to the printer.
bool SendOneCopy(LM_PORT_RECORD* port, CopyBuffers& b, UINT64 size) {
  UINT64 offset = 0;
  b.carried = 0;
  for (;;) {
    if (CheckJobCancelled(port)) return false;
    DWORD piece = 0;
    bool wait = false;
    if (!NextJobDataPiece(port, size - offset, b.carried, &piece, &wait)) return false;
    if (wait) {
      Sleep(kPacedWaitMs);
      if (!GoOn(port)) return false;  // the status is read again before the next turn
      continue;
    }
    DWORD read = 0;
    if (piece && !ReadJobData(port, offset, b.carry.get() + b.carried, piece, &read)) return false;
    offset += read;
    b.carried += read;
    if (b.carried == 0) return true;
    if (!SendCarriedJobData(port, b)) return false;
    port->SentToPrinter = 1;
    if (!GoOn(port)) return false;
  }
}

// Before the printer's answer is needed again: a copy cut short is ended with a reset.
bool EndUnfinished(LM_PORT_RECORD* port, bool result) {
  if (port->SentToPrinter && !port->JobEndSeen) {
    if (SoftResetPrinter(port, TRUE)) {
      const UINT16 idle[] = {0, kPhaseListEnd};
      WaitPrinterStatus(port, idle, kIdleWaitMs, FALSE);
    } else {
      port->ErrorMessageId = StatusReadErrorId(port);
    }
  }
  return result;
}

// Marks the port as resending for one copy, and puts the mark back as it was.
class ResendingScope {
 public:
  explicit ResendingScope(LM_PORT_RECORD* port) : port_(port), was_(port->Resending) { port_->Resending = 1; }
  ~ResendingScope() { port_->Resending = was_; }
  ResendingScope(const ResendingScope&) = delete;
  ResendingScope& operator=(const ResendingScope&) = delete;

 private:
  LM_PORT_RECORD* port_;
  DWORD was_;
};

bool PrepareCopy(LM_PORT_RECORD* port) {
  port->LastCounter = 0xFFFF;
  if (!SoftResetPrinter(port, FALSE)) {
    port->ErrorMessageId = kMsgResetFailed;
    return false;
  }
  ClassifyPrinterStatus(port, port->Status[status::kPhase]);
  if (CheckPrinterReady(port, false)) return true;
  if (port->ErrorMessageId != kMsgCleaningTape) port->ErrorMessageId = StatusReadErrorId(port);
  return false;
}

}  // namespace

bool PrintRemainingCopies(LM_PORT_RECORD* port) {
  if (!WillPrint(port)) return true;  // held for the preview: nothing may go to the printer yet
  DWORD perCopy = std::max<DWORD>(port->LabelsPerCopy, 1);
  DWORD copies = std::max<DWORD>(port->Copies, 1);
  DWORD first = (port->PrintedCount + perCopy - 1) / perCopy;
  if (port->PreviewConfirmed && first == 0) ShowPrintingDialog(port);
  if (copies == 1 && !port->PreviewConfirmed) return true;
  if (!port->JobDataFile) {
    port->ErrorMessageId = kMsgNoJobData;
    return false;
  }
  for (DWORD copy = first; copy < copies; ++copy) {
    if (!PrepareCopy(port)) return false;
    LARGE_INTEGER size{};
    if (!SetFilePointerEx(port->JobDataFile, LARGE_INTEGER{}, nullptr, FILE_BEGIN) ||
        !GetFileSizeEx(port->JobDataFile, &size)) {
      port->ErrorMessageId = kMsgJobDataSeek;
      return false;
    }
    CopyBuffers buffers;
    if (!buffers.carry || !buffers.out) {
      port->ErrorMessageId = kMsgNoMemory;
      return false;
    }
    port->SentToPrinter = 0;
    port->JobEndSeen = 1;
    EnableStop(port, 1);
    // The printer counts each copy from its reset: the job's printed labels go on from the copies before.
    ResendingScope resending(port);
    bool complete = SendOneCopy(port, buffers, UINT64(size.QuadPart));
    if (!complete) port->JobEndSeen = 0;
    EnableStop(port, 0);
    if (!complete) return EndUnfinished(port, false);
    if (port->WaitEachCopy) {
      if (copy + 1 == copies) BuildPrintLogRecord(port);
      if (!WaitJobComplete(port)) return EndUnfinished(port, false);
    }
  }
  return EndUnfinished(port, true);
}
