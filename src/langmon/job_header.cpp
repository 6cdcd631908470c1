// The job header and the preparation of a job: the header's fields taken over, the printer checked and
// asked for the job's two confirmations, the printer taken and reset, and the job's files made. The
// header comes from the spooler as any program wrote it, so its values are checked before they are used.
#include <cstring>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/lmui_commands.h"
#include "langmon/message_text.h"
#include "langmon/port_guard.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/send_loop.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"
#include "langmon/tape_media.h"

namespace {

constexpr DWORD kRemotePreviewQuestion = 103;
constexpr DWORD kTapeUnreadableNotice = 7008;
constexpr DWORD kWinderRefusesTape = 4193;
constexpr DWORD kLongTapeUsedUp = 7006;
constexpr DWORD kResetFailed = 1301;
constexpr int kLongTapeEnd = 105;
constexpr DWORD kWinderAttached = 2, kOneLabel = 1;
// Resolutions a label printer's head can have; anything else is not a job of this driver.
constexpr DWORD kMinDpi = 100, kMaxDpi = 720;
constexpr int kReverseOrderByte = kModelA ? 2187 : 0;  // model A only

DWORD Le16(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8); }
DWORD Le32(const BYTE* p) { return Le16(p) | (Le16(p + 2) << 16); }

bool BadStream(LM_PORT_RECORD* port) {
  port->DetailCode = kDetailBadStream;
  return false;
}

// Step 1: the header's own bytes; the call that completes it takes only the missing ones.
void TakeHeaderBytes(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written) {
  DWORD take = std::min(length, kLmJobHeaderSize - port->HeaderBytes);
  std::memcpy(port->JobHeader + port->HeaderBytes, data, take);
  port->HeaderBytes += take;
  *written = take;
  if (port->HeaderBytes < kLmJobHeaderSize) return;
  port->EscapeFlags = Le32(port->JobHeader + 26);
  port->PathBlockBytes = Le16(port->JobHeader + 30);
  if (port->EscapeFlags == 0) port->BlocksComplete = 1;
}

void TakeHeaderFields(LM_PORT_RECORD* port) {
  const BYTE* h = port->JobHeader;
  port->MaxTapeWidth = h[8];
  if (h[18] == 1) port->PreviewMode = port->PreviewViewer = 1;
  port->PreviewOrientation = h[19];
  port->MaxTapeLength = Le16(h + 20);
  port->Dpi = Le16(h + 9);
  port->LengthFromData = h[25];
  if (h[32] == 1) port->PrintLogOn = 1;
  std::memcpy(port->LogName, h + 33, sizeof port->LogName);
  std::memcpy(port->LogSubName, h + 97, sizeof port->LogSubName);
  std::memcpy(port->LogBlock, h + 129, sizeof port->LogBlock);
  port->LogName[31] = port->LogSubName[15] = 0;
  if (TestEscapeFlag(port, kEscapePreviewBlock)) {
    port->PreviewMode = 1;
    port->PreviewViewer = 0;
  }
}

// Values the rest of the job divides by or sizes buffers with.
bool HeaderUsable(LM_PORT_RECORD* port) {
  DWORD copies = Le16(port->JobHeader + 11);
  if (port->Dpi < kMinDpi || port->Dpi > kMaxDpi || copies == 0) return BadStream(port);
  return port->DetailCode == 0;  // the path blocks were whole
}

void ResetBuffers(LM_PORT_RECORD* port) {
  std::memset(port->PacketBuffer, 0, sizeof port->PacketBuffer);
  std::memset(port->CarryBuffer, 0, sizeof port->CarryBuffer);
  port->PacketBytes = port->CarryBytes = 0;
}

DWORD AskText(LM_PORT_RECORD* port, DWORD textId, DWORD style, DWORD defaultAnswer, bool honourSilence) {
  WCHAR text[512];
  LoadMessageText(textId, text, 512);
  LmPortNames names = ReadPortNames(port);
  return SendMessageBox(port, port->MonitorSession, text, names.DriverName, style, defaultAnswer, honourSilence);
}

// Model A's checks of the loaded cartridge against the label winder and the long tape.
bool CartridgeUsable(LM_PORT_RECORD* port) {
  if constexpr (kModelA) {
    const BYTE* s = port->Status;
    if (s[status::kWinder] == 1) {
      if (port->JobHeader[kReverseOrderByte] == 1) port->ReverseOrder = 1;
      port->WinderMode = kWinderAttached;
      if (!WinderAcceptsTape(port)) {
        port->ErrorMessageId = kWinderRefusesTape;
        return false;
      }
    } else {
      UpdateWinderMode(port);
    }
    if (IsExtendedStatus(port) && LongTapeLevel(port) == kLongTapeEnd) {
      port->ErrorMessageId = kLongTapeUsedUp;
      return false;
    }
    if (s[status::kTapeTypeRead] != 1 || s[status::kExtended] == 2) ShowTapeUnreadable(port);
  }
  return true;
}

// A check with the low-temperature question allowed (model A hides that warning otherwise).
bool CheckAskingTemperature(LM_PORT_RECORD* port) {
  port->SuppressMask &= ~status::kSuppressLowTemperature;
  bool ready = CheckPrinterReady(port, false);
  if (kModelA) port->SuppressMask |= status::kSuppressLowTemperature;
  return ready;
}

bool TakeAndResetPrinter(LM_PORT_RECORD* port) {
  if (!TestEscapeFlag(port, kEscapePreviewBlock) && (!LockPrinter(port) || !IsLocked(port))) return false;
  if (!SoftResetPrinter(port, FALSE)) {
    port->ErrorMessageId = kResetFailed;
    return false;
  }
  return CheckPrinterReady(port, false);
}

bool CreateJobFiles(LM_PORT_RECORD* port) {
  port->Copies = Le16(port->JobHeader + 11);
  if (!TestEscapeFlag(port, kEscapePreviewBlock) && !CreateJobDataFile(port)) return false;
  return CreatePageIndexFile(port);
}

// Steps 4 to 17, once the header and its blocks are in.
bool PrepareJob(LM_PORT_RECORD* port) {
  TakeHeaderFields(port);
  if (!HeaderUsable(port)) return false;
  ResetBuffers(port);
  if (kModelA) port->SuppressMask |= status::kSuppressLowTemperature;
  if (!CheckPrinterReady(port, false)) return false;
  if (!CartridgeUsable(port)) return false;
  const BYTE* h = port->JobHeader;
  port->PaperCode = INT32(Le16(h + 23));
  if (!ConfirmTapeWidth(port, h[13] == 1, INT32(Le32(h + 14)))) return false;
  if (port->PreviewViewer && port->RemotePrinter && !AskRemotePreview(port)) return false;
  if (!ReadPrinterStatus(port) || !ConfirmPrintSettings(port)) return false;
  if (!CheckAskingTemperature(port)) return false;
  if (!TakeAndResetPrinter(port)) return false;
  if (!CreateJobFiles(port)) return false;
  if (!port->PreviewViewer) ShowPrintingDialog(port);
  return true;
}

}  // namespace

bool ParseJobHeader(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written) {
  *written = 0;
  if (port->HeaderBytes < kLmJobHeaderSize) {
    TakeHeaderBytes(port, data, length, written);
    if (port->HeaderBytes < kLmJobHeaderSize) return true;
  } else if (!port->BlocksComplete) {
    if (!CollectPathBlocks(port, data, length, written)) return false;
  }
  if (!port->BlocksComplete) return true;
  port->HeaderParsed = 1;
  if (port->ErrorMessageId || port->UserCancelled) return false;
  return PrepareJob(port);
}

bool IsExtendedStatus(const LM_PORT_RECORD* port) {
  return kModelA && port->Status[status::kExtended] != 0;
}

void UpdateWinderMode(LM_PORT_RECORD* port) {
  if constexpr (kModelA) port->WinderMode = port->JobHeader[2185] == 1 ? kOneLabel : 0;
}

bool IsWinderMode(const LM_PORT_RECORD* port) {
  return port->WinderMode == kOneLabel || port->WinderMode == kWinderAttached;
}

DWORD PrinterFreeBuffer(const LM_PORT_RECORD* port) {
  if constexpr (kModelA) return status::Be32(port->Status, 25);
  return 0;
}

bool ShowTapeUnreadable(LM_PORT_RECORD* port) {
  if constexpr (kModelA) AskText(port, kTapeUnreadableNotice, kStyleTapeNotice, IDOK, true);
  return true;
}

bool AskRemotePreview(LM_PORT_RECORD* port) {
  if (AskText(port, kRemotePreviewQuestion, kStyleSharedPreview, IDNO, false) != IDYES) return false;
  port->PreviewMode = port->PreviewViewer = 0;
  return true;
}
