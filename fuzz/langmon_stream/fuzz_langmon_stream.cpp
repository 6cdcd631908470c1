// Any program can put bytes into a print queue, so the stream a job brings is outside input. Any bytes,
// written in pieces of any size, either make a job or fail it: the port below never gets a write above
// 4096 bytes, the record's buffers and label index stay in bounds, and a job that ends without failing
// gives the printer the same bytes however it was cut.
#include <windows.h>
#include <winsplp.h>

#include <winplat/clock_control.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "../optionui/fuzz_machine.h"
#include "langmon/data_path.h"
#include "langmon/lm_model.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/port_record.h"
#include "langmon/preview_bitmaps.h"

namespace {

using fuzzmachine::Require;

struct Printer {
  std::vector<uint8_t> got;
  BYTE block[kLmStatusBlockSize] = {};
};

BOOL WINAPI Write(HANDLE h, LPBYTE data, DWORD size, LPDWORD written) {
  Require(size <= 4096);
  auto* p = static_cast<Printer*>(h);
  p->got.insert(p->got.end(), data, data + size);
  *written = size;
  return TRUE;
}

BOOL WINAPI Control(HANDLE h, DWORD code, LPWSTR, LPWSTR in, DWORD inSize, LPWSTR out, DWORD outSize,
                    LPDWORD returned) {
  auto* p = static_cast<Printer*>(h);
  auto* o = reinterpret_cast<BYTE*>(out);
  *returned = 0;
  if (code == IOCTL_USBPRINT_SOFT_RESET) return TRUE;
  if (!o || outSize == 0) return FALSE;
  if (code == IOCTL_USBPRINT_GET_LPT_STATUS) {
    o[0] = 0x18;
    *returned = 1;
    return TRUE;
  }
  BYTE command = in && inSize ? reinterpret_cast<const BYTE*>(in)[0] : 1;
  if (command != 1) {  // the exclusive session: granted
    BYTE reply[3] = {command, 0, 0};
    *returned = std::min<DWORD>(outSize, 3);
    std::memcpy(o, reply, *returned);
    return TRUE;
  }
  *returned = std::min<DWORD>(outSize, sizeof p->block);
  std::memcpy(o, p->block, *returned);
  return TRUE;
}

// A ready printer with 24 mm tape (or the width code the input gives), plenty of room.
void ReadyBlock(Printer& p, uint8_t widthCode) {
  p.block[3] = widthCode;
  p.block[23] = 1;
  if constexpr (kModelA) p.block[27] = 0x40;  // free space 0x4000... bytes 25..28
}

struct Port {
  std::vector<uint8_t> storage;
  LM_PORT_RECORD* r;
  explicit Port(Printer* printer) : storage(LmRecordSize(6), 0) {
    r = reinterpret_cast<LM_PORT_RECORD*>(storage.data());
    r->Signature = kLmRecordSignature;
    r->PortName = LmRecordNameStorage(r);
    std::memcpy(r->PortName, u"USB001", 14);
    r->LowerMonitor.pfnWritePort = &Write;
    r->LowerMonitor.pfnGetPrinterDataFromPort = &Control;
    r->LowerPort = printer;
    r->Guard = CreatePortGuard();
    TryTakePortJob(r);
    r->Streaming = 1;
    r->PrintableDots = 0xFFFF;
    r->PaperCode = -1;
    r->LastCounter = 0xFFFF;
  }
  ~Port() {
    CleanupPortJob(r);
    FreePathBlocks(r);
    FreePreviewPage(r);
    DestroyPortGuard(r->Guard);
  }
};

struct Outcome {
  bool complete;  // the job ended and did not fail
  std::vector<uint8_t> printed;
};

Outcome Run(const std::vector<uint8_t>& stream, uint8_t widthCode, const uint8_t* plan, size_t planSize) {
  Printer printer;
  ReadyBlock(printer, widthCode);
  Port port(&printer);
  size_t at = 0;
  int stalls = 0;
  for (size_t call = 0; at < stream.size() && stalls < 8; ++call) {
    DWORD piece = planSize ? 1 + DWORD(plan[call % planSize]) * 23 : 4096;
    piece = std::min<DWORD>(piece, DWORD(stream.size() - at));
    DWORD taken = 0;
    BOOL ok = WritePortData(port.r, const_cast<BYTE*>(stream.data() + at), piece, &taken);
    Require(ok && taken <= piece);
    Require(port.r->PacketBytes <= kLmPacketBufferBytes && port.r->CarryBytes < kLmCarryBufferBytes);
    Require(port.r->IndexCount <= kLmPendingPages);
    at += taken;
    stalls = taken ? 0 : stalls + 1;
  }
  bool failed = port.r->UserCancelled != 0 || port.r->DetailCode != 0;
  return {!failed && port.r->JobEndSeen != 0, printer.got};
}

// The input: a control byte, a width code, a plan length and its piece sizes, then the stream; with
// bit 0 of the control byte the stream gets a usable header first, so the walk is reached.
std::vector<uint8_t> Stream(const uint8_t* data, size_t size, bool withHeader) {
  std::vector<uint8_t> s;
  if (withHeader) {
    s.assign(kLmJobHeaderSize, 0);
    s[8] = 24;
    s[9] = uint8_t(kModelA ? 300 : 360);
    s[10] = uint8_t((kModelA ? 300 : 360) >> 8);
    s[11] = 1;
    s[23] = uint8_t(263);
    s[24] = uint8_t(263 >> 8);
    s[25] = 1;
    // The flags and the settings bytes come from the input when it has them.
    for (int i : {26, 27, 28, 30, 2180, 2181, 2182, 2183, 2184})
      if (size) s[size_t(i)] = *data++, --size;
    s[28] &= 0x01;  // at most bit 16 of the escape flags
    s[29] = 0;
    s[27] = 0;
    s[31] = 0;
  }
  s.insert(s.end(), data, data + size);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzzmachine::Use("fuzz_langmon_stream");
    winplat::SetTimeScale(1000);
    return true;
  }();
  (void)once;
  if (size < 3) return 0;
  uint8_t control = data[0], width = data[1];
  size_t planSize = std::min<size_t>(data[2] % 16, size - 3);
  const uint8_t* plan = data + 3;
  std::vector<uint8_t> stream = Stream(data + 3 + planSize, size - 3 - planSize, control & 1);
  uint8_t widthCode = (width & 0x80) ? uint8_t(width & 0x7F) : 5;
  Outcome cut = Run(stream, widthCode, plan, planSize);
  if (control & 2) {
    Outcome whole = Run(stream, widthCode, nullptr, 0);
    if (cut.complete && whole.complete) Require(cut.printed == whole.printed);
  }
  return 0;
}
