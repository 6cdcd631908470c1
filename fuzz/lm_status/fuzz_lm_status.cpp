// What the printer answers is outside input. A status block of any bytes is read, corrected and judged
// without leaving the block, and names only tapes and levels the monitor knows; reads through the port's
// buffer, in pieces of any size the input chooses, hand over exactly the bytes the port gave, in order.
#include <windows.h>
#include <winsplp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "langmon/message_mapping.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "langmon/status_protocol.h"
#include "langmon/tape_checks.h"
#include "langmon/tape_media.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// The port below: a status block, or a stream handed out in pieces of the sizes the input names.
struct Lower {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  std::vector<uint8_t> stream;
  size_t given = 0;
};

uint8_t Next(Lower& l) { return l.at < l.size ? l.data[l.at++] : 0; }

BOOL WINAPI Control(HANDLE h, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD outSize, LPDWORD returned) {
  auto* l = static_cast<Lower*>(h);
  size_t n = std::min<size_t>(outSize, l->size - l->at);
  std::memcpy(out, l->data + l->at, n);
  l->at += n;
  *returned = DWORD(n);
  return TRUE;
}

BOOL WINAPI Read(HANDLE h, LPBYTE buffer, DWORD size, LPDWORD read) {
  auto* l = static_cast<Lower*>(h);
  DWORD piece = std::min<DWORD>(size, Next(*l) * 37u);
  piece = std::min<DWORD>(piece, DWORD(l->stream.size() - l->given));
  std::memcpy(buffer, l->stream.data() + l->given, piece);
  l->given += piece;
  *read = piece;
  return TRUE;
}

struct Port {
  std::vector<uint8_t> storage;
  LM_PORT_RECORD* r;
  explicit Port(const char16_t* name, Lower* lower) : storage(LmRecordSize(8), 0) {
    r = reinterpret_cast<LM_PORT_RECORD*>(storage.data());
    r->PortName = LmRecordNameStorage(r);
    std::memcpy(r->PortName, name, (std::char_traits<char16_t>::length(name) + 1) * 2);
    r->LowerMonitor.pfnGetPrinterDataFromPort = &Control;
    r->LowerMonitor.pfnReadPort = &Read;
    r->LowerPort = lower;
  }
};

void JudgeStatus(Lower& lower) {
  Port port(lower.at % 2 ? u"BT1" : u"USB001", &lower);
  LM_PORT_RECORD* r = port.r;
  r->LastPhase = Next(lower);
  r->SuppressMask = Next(lower);
  r->WinderMode = Next(lower) % 3;
  if (!ReadPrinterStatus(r)) return;
  Require(r->LoadedMedia == 0 || r->LoadedMedia == -1 || FindLmTape(r->LoadedMedia) != nullptr);
  ClassifyPrinterStatus(r, r->Status[status::kPhase]);
  INT32 media = 0, width = 0;
  StatusToMedia(r->Status, &media, &width);
  Require(width >= 0 && width <= 50);
  int level = LongTapeLevel(r);
  Require(level == -1 || level == 0 || level == 95 || level == 100 || level == 105);
  for (DWORD check = 0; check <= 25; ++check) StatusToErrorMessage(r, r->Status[status::kError], check);
  Require(PrinterErrorToMessageId(r, r->Status[status::kError]) != 0);
  IsPrinterUnreachable(r);
  FeedTapeCheck(r, {INT32(Next(lower)), INT32(Next(lower) % 3)});
  WinderAcceptsTape(r);
}

void ReadThroughTheBuffer(Lower& lower) {
  lower.stream.resize(20000);
  for (size_t i = 0; i < lower.stream.size(); ++i) lower.stream[i] = uint8_t(i * 31 + i / 256);
  Port port(u"TCP_1", &lower);
  std::vector<BYTE> held(4096);
  port.r->ReadBuffer = held.data();
  std::vector<uint8_t> got;
  while (lower.at + 2 <= lower.size) {
    DWORD high = Next(lower);
    DWORD want = (high << 8 | Next(lower)) % 9000;
    std::vector<uint8_t> piece(want);
    if (!PortRead(port.r, piece.data(), want)) break;
    got.insert(got.end(), piece.begin(), piece.end());
  }
  Require(got.size() <= lower.stream.size());
  Require(got.empty() || std::memcmp(got.data(), lower.stream.data(), got.size()) == 0);
  Require(port.r->ReadBytes <= 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Lower lower;
  lower.data = data + 1;
  lower.size = size - 1;
  if (data[0] & 1)
    ReadThroughTheBuffer(lower);
  else
    JudgeStatus(lower);
  return 0;
}
