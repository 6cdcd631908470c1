// The resend from the first unprinted label: the lower port job started again, the printer checked as
// for a new job (idle, the loaded tape, both confirmations, taken and reset), then the set-up packets
// that come before the job's first label and the job data file from the label to resume at to its end.
#include <algorithm>
#include <cstring>

#include "common/scoped_handles.h"
#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/job_completion.h"
#include "langmon/job_data_carry.h"
#include "langmon/job_files.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/reprint_machine.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"
#include "langmon/tape_media.h"

namespace {

constexpr DWORD kReadBytes = kPortPieceMax;
constexpr DWORD kPacedWaitMs = 300;
constexpr DWORD kMsgNoMemory = 1208, kMsgNoJobData = 1209, kMsgJobDataSeek = 1210, kMsgResetFailed = 1301;
constexpr DWORD kMsgInUse = 1313, kMsgStillPrinting = 4109, kMsgWinderTape = 4193, kMsgLongTapeUsed = 7006;
constexpr DWORD kWinderAttached = 2;
constexpr int kLongTapeEnd = 105;
constexpr DWORD kCounterUnknown = 0xFFFF;
constexpr DWORD kAllOverrides = kOverrideCut | kOverrideDensity | kOverrideMirror;
// The state the resend goes on in.
constexpr ReprintState kGoOn = ReprintState::kResend;

struct ResendBuffers : JobDataCarry {
  HeapBlock<BYTE> read = AllocHeapBlock<BYTE>(kReadBytes);
};

DWORD Le32(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

// The exits back to the user: the lower port job is not kept open while the user decides.
ReprintState Leave(LM_PORT_RECORD* port, ReprintState next) {
  RetainSpoolerJob(port);
  EndLowerJob(port);
  return next;
}

// Phases in which the printer is not free for the resend.
DWORD BusyMessage(BYTE phase) {
  switch (phase) {
    case 1:
    case 3:
      return kMsgInUse;
    case 2:
      return kMsgStillPrinting;
    case 6:
    case 34:
      return kModelA ? kMsgStillPrinting : 0;
    case 16:
      return 4102;
    case 17:
      return 4103;
    case 18:
      return 4107;
    default:
      return 0;
  }
}

// Step 4 and 5: the printer idle and no longer in the error the job stopped on.
ReprintState CheckIdle(LM_PORT_RECORD* port) {
  if (!ReadPrinterStatus(port)) return Leave(port, ReprintState::kReport);
  BYTE phase = port->Status[status::kPhase];
  if (DWORD id = BusyMessage(phase)) port->ErrorMessageId = id;
  if (port->ErrorMessageId) return Leave(port, ReprintState::kReport);
  ClassifyPrinterStatus(port, phase);
  if (IsCleaningTape(port)) {
    StatusToErrorMessage(port, port->Status[status::kError], kCheckCleaningTape);
    if (port->ErrorMessageId == msg::kCleaningTapeLoaded) return Leave(port, ReprintState::kReport);
  }
  BYTE code = port->Status[status::kError];
  if (code) {
    port->LastError = code;
    port->LoggedError = code;
  } else {
    port->LastPhase = phase;
  }
  if (CanResume(port)) return Leave(port, ReprintState::kReport);
  return kGoOn;
}

// Step 6: the loaded cartridge against the label winder and the long tape.
ReprintState CheckCartridge(LM_PORT_RECORD* port) {
  if constexpr (kModelA) {
    if (port->WinderMode == kWinderAttached && !WinderAcceptsTape(port)) {
      port->ErrorMessageId = kMsgWinderTape;
      return Leave(port, ReprintState::kReport);
    }
    if (IsExtendedStatus(port) && LongTapeLevel(port) == kLongTapeEnd) {
      port->ErrorMessageId = kMsgLongTapeUsed;
      return Leave(port, ReprintState::kReport);
    }
    const BYTE* s = port->Status;
    if (s[status::kTapeTypeRead] != 1 || s[status::kExtended] == 2) ShowTapeUnreadable(port);
  }
  return kGoOn;
}

// Step 7: the job's confirmations again, then the printer taken and reset.
ReprintState PrepareResend(LM_PORT_RECORD* port) {
  const BYTE* h = port->JobHeader;
  if (!ConfirmTapeWidth(port, h[13] == 1, INT32(Le32(h + 14)))) return Leave(port, ReprintState::kAsk);
  if (!ReadPrinterStatus(port)) {
    port->StopMachine = 1;
    return Leave(port, ReprintState::kEnd);
  }
  if (!ConfirmPrintSettings(port)) return Leave(port, ReprintState::kAsk);
  port->SuppressMask &= ~status::kSuppressLowTemperature;
  bool ready = CheckPrinterReady(port, false);
  if (kModelA) port->SuppressMask |= status::kSuppressLowTemperature;
  if (!ready) {
    port->StopMachine = 1;
    return Leave(port, ReprintState::kEnd);
  }
  if (!LockPrinter(port) || !IsLocked(port)) return Leave(port, ReprintState::kReport);
  if (!SoftResetPrinter(port, FALSE)) {
    port->ErrorMessageId = kMsgResetFailed;
    return ReprintState::kRecover;
  }
  return CheckPrinterReady(port, false) ? kGoOn : ReprintState::kRecover;
}

// Bytes through the override walk when an override is set; false when the printer did not take them.
bool SendWalked(LM_PORT_RECORD* port, BYTE* data, DWORD length, BYTE* out) {
  const BYTE* send = data;
  DWORD sendLength = length;
  if (OverridesActive(port, kAllOverrides)) {
    FilterPrintStream(port, data, length, out, &sendLength);
    send = out;
  }
  return PortWrite(port, send, sendLength) != FALSE;
}

// The labels whose place the page index holds. A label whose packets the data path still holds back
// is not in it yet, nor in the job data file: it goes to the printer when the stream goes on.
bool IndexedLabels(LM_PORT_RECORD* port, UINT64* labels) {
  LARGE_INTEGER size{};
  if (!port->PageIndexFile || !GetFileSizeEx(port->PageIndexFile, &size)) return false;
  *labels = UINT64(size.QuadPart) / sizeof(INT64);
  return true;
}

bool JobDataSize(LM_PORT_RECORD* port, UINT64* bytes) {
  LARGE_INTEGER size{};
  if (!port->JobDataFile || !GetFileSizeEx(port->JobDataFile, &size)) return false;
  *bytes = UINT64(size.QuadPart);
  return true;
}

// Where label `index` (from 0) starts in the job data file; its end when the label is not in it yet.
bool LabelOffset(LM_PORT_RECORD* port, DWORD index, UINT64* offset) {
  UINT64 labels = 0;
  bool ok = IndexedLabels(port, &labels) &&
            (index < labels ? ReadOffsetAt(port, index, offset) : JobDataSize(port, offset));
  if (!ok) port->ErrorMessageId = kMsgNoJobData;
  return ok;
}

// Step 8: the set-up packets before the job's first label.
bool SendSetUp(LM_PORT_RECORD* port, ResendBuffers& b) {
  ShowPrintingDialog(port);
  UINT64 first = 0;
  DWORD read = 0;
  if (!LabelOffset(port, 0, &first)) return false;
  DWORD length = DWORD(std::min<UINT64>(first, kReadBytes));
  if (!ReadJobData(port, 0, b.read.get(), length, &read) || read != length) {
    port->ErrorMessageId = kMsgNoJobData;
    return false;
  }
  if (!SendWalked(port, b.read.get(), length, b.out.get()) || !CheckPrinterReady(port, false)) return false;
  port->Resending = 1;
  return true;
}

// Step 9: where the label to resume at starts in the job data file.
bool FindResumeOffset(LM_PORT_RECORD* port, UINT64* offset) {
  DWORD n = ResumeLabelInCopy(port);
  if (!LabelOffset(port, n - 1, offset)) return false;
  port->PagesSent = n - 1;
  FreeProgressCarry(port);  // the interrupted stream's count of a cut packet means nothing here
  return true;
}

bool StopAsked(LM_PORT_RECORD* port) {
  if (!CheckJobCancelled(port)) return false;
  port->JobEndSeen = 0;
  return true;
}

// Steps 11 and 12: the job data file from `offset` to `end`, a piece at a time.
ReprintState SendFrom(LM_PORT_RECORD* port, ResendBuffers& b, UINT64 offset, UINT64 end) {
  for (;;) {
    DWORD piece = 0;
    bool wait = false;
    if (!NextJobDataPiece(port, end - offset, b.carried, &piece, &wait)) return ReprintState::kRecover;
    if (wait) {
      Sleep(kPacedWaitMs);
    } else {
      DWORD read = 0;
      if (piece && (!ReadJobData(port, offset, b.carry.get() + b.carried, piece, &read) || read != piece)) {
        port->ErrorMessageId = kMsgNoJobData;
        return ReprintState::kRecover;
      }
      offset += read;
      b.carried += read;
      if (b.carried == 0) return ReprintState::kDone;
      if (!SendCarriedJobData(port, b)) return ReprintState::kRecover;
    }
    if (!CheckPrinterReady(port, false)) return ReprintState::kRecover;
    if (StopAsked(port)) return ReprintState::kDone;
  }
}

// Steps 8 to 13, with the printer ready and taken.
ReprintState SendRest(LM_PORT_RECORD* port, ResendBuffers& b) {
  if (!SendSetUp(port, b)) return ReprintState::kRecover;
  UINT64 offset = 0, size = 0;
  if (!FindResumeOffset(port, &offset)) return ReprintState::kRecover;
  if (!JobDataSize(port, &size) || size < offset) {
    port->ErrorMessageId = kMsgJobDataSeek;
    return ReprintState::kRecover;
  }
  EnableStop(port, 1);
  if (!StopAsked(port)) {
    ReprintState next = SendFrom(port, b, offset, size);
    if (next != ReprintState::kDone) return next;
  }
  EnableStop(port, 0);
  return ReprintState::kDone;
}

// The job data file is written at its end once the job's stream goes on.
void SeekJobDataEnd(LM_PORT_RECORD* port) {
  if (port->JobDataFile) SetFilePointerEx(port->JobDataFile, LARGE_INTEGER{}, nullptr, FILE_END);
}

}  // namespace

ReprintState ResendRest(LM_PORT_RECORD* port) {
  ResendBuffers b;
  if (!b.read || !b.carry || !b.out) {
    port->ErrorMessageId = kMsgNoMemory;
    return ReprintState::kReport;
  }
  if (!RestartLowerJob(port)) return ReprintState::kReport;
  port->SentToPrinter = 1;
  port->LastCounter = kCounterUnknown;
  port->WinderAsked = 0;
  ReprintState next = CheckIdle(port);
  if (next == kGoOn) next = CheckCartridge(port);
  if (next == kGoOn) next = PrepareResend(port);
  if (next == kGoOn) next = SendRest(port, b);
  SeekJobDataEnd(port);
  return next;
}
