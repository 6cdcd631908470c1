/*
 * Fetches the status block through the lower port monitor and fills the port record from it.
 * StatusRaw keeps the block as received, Status takes the corrections, and StatusShown follows
 * Status only when a warning is hidden. The order matters: the mask is set from the uncorrected
 * error, the missing-tape correction runs only if no media was found, and hiding comes last.
 */
#include <cstring>

#include "driver/common/model.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_priority.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_media.h"

namespace {

constexpr BYTE kVendorStatusRequest[3] = {0x01, 0x00, 0x00};
constexpr BYTE kPhasePrinting = 2;
constexpr BYTE kPhaseWinderStop = 32;

bool ReadBlock(LM_PORT_RECORD* port, BYTE* block) {
  auto control = port->LowerMonitor.pfnGetPrinterDataFromPort;
  if (!control) return false;
  // The callback takes wide-string pointers, so the byte buffer is aligned for WCHAR.
  alignas(WCHAR) BYTE in[4] = {};
  std::memcpy(in, kVendorStatusRequest, sizeof kVendorStatusRequest);
  DWORD returned = 0;
  return control(port->LowerPort, IOCTL_USBPRINT_VENDOR_GET_COMMAND, nullptr, reinterpret_cast<LPWSTR>(in),
                 DWORD(sizeof kVendorStatusRequest), reinterpret_cast<LPWSTR>(block), DWORD(status::kBlockSize),
                 &returned) != FALSE;
}

// A block that names no usable tape reads as "no cartridge" unless a weightier error stands.
void CorrectMissingTape(BYTE* s) {
  if constexpr (!kModelA) {
    s[status::kWidthCode] = status::kNoTape;
    s[status::kError] = status::kCodeNoTape;
    return;
  }
  BYTE e = s[status::kError];
  // A heavier error such as 33 (cover open) stays, while 0 or a lighter one such as 66 (tape end)
  // gives way.
  if (e == status::kCodeNoTape || !status::RanksAbove(status::kCodeNoTape, e)) return;
  if (s[status::kTapeTypeRead] != 0) {
    // An unknown cartridge that already reports an error keeps that error and its width code.
    if (e != 0 && s[status::kWidthCode] == status::kUnknownCartridge) return;
    s[status::kWidthCode] = status::kNoTape;
  }
  s[status::kError] = status::kCodeNoTape;
}

// Hides the first warning of the table that the block carries, where the mask says so.
void Suppress(LM_PORT_RECORD* port) {
  BYTE* s = port->Status;
  for (const status::SuppressionRow& row : status::SuppressionTable()) {
    if (s[status::kError] != row.code && s[status::kLatchedError] != row.code) continue;
    if (port->SuppressMask & row.mask) {
      if (s[status::kError] == row.code) s[status::kError] = 0;
      if (s[status::kLatchedError] == row.code) s[status::kLatchedError] = 0;
      // The whole block is copied, so an earlier tape correction reaches StatusShown too.
      std::memcpy(port->StatusShown, s, status::kBlockSize);
    }
    return;
  }
}

}  // namespace

void UpdateSuppressMask(LM_PORT_RECORD* port) {
  if constexpr (kModelA) {
    BYTE e = port->Status[status::kError];
    if (e != status::kCodeLabelJam && e != status::kCodeLabelCut) return;
    constexpr DWORD bits = status::kSuppressLabelJam | status::kSuppressLabelCut;
    // With mask 14, phase 2 or 32 leaves 2; in another phase a mask of 2 becomes 14. The
    // low-temperature bit is untouched.
    if (port->LastPhase == kPhaseWinderStop || port->LastPhase == kPhasePrinting)
      port->SuppressMask &= ~bits;
    else
      port->SuppressMask |= bits;
  }
}

BOOL RefreshLoadedMedia(LM_PORT_RECORD* port) {
  BYTE code = port->Status[status::kWidthCode];
  // Returns before the reset below, so LoadedMedia keeps its former value here, whereas a code
  // that matches no known tape leaves -1.
  if (code == status::kNoTape || code == status::kUnknownCartridge) return FALSE;
  port->LoadedMedia = -1;
  INT32 media = 0;
  StatusToMedia(port->Status, &media, nullptr);
  if (media == 0 || !FindLmTape(media)) return FALSE;
  port->LoadedMedia = media;
  return TRUE;
}

BOOL ReadPrinterStatus(LM_PORT_RECORD* port) {
  alignas(WCHAR) BYTE block[status::kBlockSize] = {};
  bool ok = ReadBlock(port, block);
  // Copied even when the read failed, so no status from an earlier read remains in the record.
  std::memcpy(port->Status, block, sizeof block);
  std::memcpy(port->StatusShown, block, sizeof block);
  // Set here and not cleared; ClassifyPrinterStatus needs it before it treats a non-zero phase as
  // running.
  if (ok && block[status::kPhase] != 0) port->ActivitySeen = 1;
  port->PrinterCounter = UINT16(status::Be16(block, status::kCounter));
  std::memcpy(port->StatusRaw, block, sizeof block);
  if (!ok) {
    port->ErrorMessageId = StatusReadErrorId(port);
    return FALSE;
  }
  UpdateSuppressMask(port);
  if (!RefreshLoadedMedia(port)) CorrectMissingTape(port->Status);
  if constexpr (kModelA) Suppress(port);
  return TRUE;
}
