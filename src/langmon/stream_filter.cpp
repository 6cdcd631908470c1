// The walk over the print stream. Bytes outside packets pass as they are; ESC { n ... } packets and
// ESC . raster blocks are taken whole or not at all (a packet cut by the end of the data is left for the
// next walk). The first walk over new data keeps the label index, the mark flag and the cartridge's
// rewrites; the override walk over what is about to be sent applies the overrides and mirroring.
#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_record.h"
#include "langmon/preview_feed.h"

namespace {

constexpr BYTE kEsc = 0x1B;
constexpr DWORD kRasterHeaderBytes = 8;
constexpr DWORD kWalkMax = 4096;

enum class Mode { kFirst, kOverride };

// What a command packet must measure: exactly `n`, or at least `n` when `atLeast`.
struct PacketShape {
  BYTE command;
  BYTE n;
  bool atLeast;
};
constexpr PacketShape kShapes[] = {{'C', 7, false}, {'D', 4, false}, {'Y', 4, false},
                                   {'Z', 4, false}, {'L', 7, false}, {'m', 4, true}};

bool ShapeFits(BYTE command, BYTE n) {
  for (const PacketShape& s : kShapes)
    if (s.command == command) return s.atLeast ? n >= s.n : n == s.n;
  return true;
}

DWORD Le16(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8); }
DWORD Le32(const BYTE* p) { return p[0] | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

struct Walk {
  LM_PORT_RECORD* port;
  Mode mode;
  const BYTE* in;
  DWORD limit;
  BYTE* out;
  DWORD o;  // output position
  DWORD i = 0;
  bool failed = false;
};

void Fail(Walk& w) {
  w.failed = true;
  if (!w.port->DetailCode) w.port->DetailCode = kDetailBadStream;
}

DWORD MmOfDots(const LM_PORT_RECORD* port, DWORD dots) { return (dots * 254 / port->Dpi + 5) / 10; }

void NoteLabel(Walk& w, const BYTE* packet) {
  LM_PORT_RECORD* port = w.port;
  port->PageOffsets[port->IndexCount++] = INT64(w.o);
  port->LabelsPerCopy++;
  if (port->LabelCounter++ == 0)
    port->LabelLengthMm = port->LengthFromData ? MmOfDots(port, Le16(packet + 4)) : port->MaxTapeLength;
  if (port->PreviewMode) {
    if (port->LengthFromData) port->MaxTapeLength = MmOfDots(port, Le16(packet + 4));
    if (!PreviewStartLabel(port, Le32(packet + 4))) Fail(w);
  }
}

void Copy(Walk& w, const BYTE* from, DWORD bytes) {
  std::memcpy(w.out + w.o, from, bytes);
  w.o += bytes;
}

// One ESC { packet of `size` bytes at w.i; false ends the walk before it.
bool TakePacket(Walk& w, DWORD size) {
  LM_PORT_RECORD* port = w.port;
  const BYTE* p = w.in + w.i;
  BYTE n = p[2], command = p[3];
  if (w.mode == Mode::kOverride) {
    Copy(w, p, size);
    BYTE* copied = w.out + w.o - size;
    if (command == 'C') RewriteCutOverride(port, copied, size);
    if (command == 'D') RewriteDensity(port, copied, size);
    return true;
  }
  if (command == '{' || !ShapeFits(command, n)) {  // a second header, or a packet of the wrong size
    Fail(w);
    return false;
  }
  if (command == 'L' && port->IndexCount >= kLmPendingPages) return false;  // the rest waits for the flush
  if (command == 'd') return true;
  if (command == 0x40 && n == 3) {
    if (port->LabelsPerCopy == 0) {  // a job without a label has nothing to print, copy or resume
      Fail(w);
      return false;
    }
    port->JobEndSeen = 1;
    Copy(w, p, size);
    if (!PreviewFinishPage(port)) Fail(w);
    return true;
  }
  if (command == 'L') NoteLabel(w, p);
  if (w.failed) return false;
  Copy(w, p, size);
  BYTE* copied = w.out + w.o - size;
  if (command == 'C') RewriteCutPacket(port, copied, size);
  if (command == 'Y') RewriteWinderY(port, copied, size);
  if (command == 'Z') RewriteWinderZ(port, copied, size);
  if (command == 'm' && (p[4] & 0x02)) port->MarkFlag = 1;
  return true;
}

// One ESC . block at w.i, `size` bytes; false ends the walk before it.
bool TakeRaster(Walk& w, DWORD size) {
  LM_PORT_RECORD* port = w.port;
  const BYTE* block = w.in + w.i;
  bool mirror = w.mode == Mode::kOverride && port->MirrorOverride;
  DWORD dots = Le16(block + 6);
  if (!mirror && dots <= port->PrintableDots)
    Copy(w, block, size);
  else
    w.o += ClipRasterLine(port, block, w.out + w.o, mirror);
  if (w.mode == Mode::kFirst && port->PreviewMode && !PreviewAddLines(port, block)) {
    Fail(w);
    return false;
  }
  return true;
}

// The size of the packet at w.i, 0 when the data ends inside it (or it can never be taken).
DWORD PacketSize(Walk& w) {
  const BYTE* p = w.in + w.i;
  DWORD left = w.limit - w.i;
  if (left < 2) return 0;
  if (p[1] == '{') return left >= 3 && left >= DWORD(p[2]) + 3 ? DWORD(p[2]) + 3 : 0;
  if (left < kRasterHeaderBytes) return 0;
  DWORD size = kRasterHeaderBytes + (Le16(p + 6) + 7) / 8 * DWORD(p[5]);
  // A block that could not be carried across two writes is refused whole, however the data is cut.
  if (w.mode == Mode::kFirst && size > kLmCarryBufferBytes) {
    Fail(w);
    return 0;
  }
  return size <= left ? size : 0;
}

DWORD Run(Walk& w) {
  while (w.i < w.limit && !w.failed) {
    const BYTE* at = w.in + w.i;
    const void* esc = std::memchr(at, kEsc, w.limit - w.i);
    DWORD plain = esc ? DWORD(static_cast<const BYTE*>(esc) - at) : w.limit - w.i;
    Copy(w, at, plain);
    w.i += plain;
    if (w.i >= w.limit) break;
    if (w.i + 1 >= w.limit) break;  // an ESC whose next byte has not come yet
    BYTE kind = w.in[w.i + 1];
    if (kind != '{' && kind != '.') {
      Copy(w, w.in + w.i, 1);
      w.i += 1;
      continue;
    }
    DWORD size = PacketSize(w);
    if (size == 0) break;
    bool taken = kind == '{' ? TakePacket(w, size) : TakeRaster(w, size);
    if (!taken) break;
    w.i += size;
  }
  return w.i;
}

}  // namespace

DWORD FilterChunk(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* outLength) {
  if (!data || !outLength || *outLength > kLmPacketBufferBytes - kWalkMax) return 0;
  Walk w{port, Mode::kFirst, data, std::min(length, kWalkMax), port->PacketBuffer, *outLength};
  DWORD consumed = Run(w);
  *outLength = w.o;
  return consumed;
}

DWORD FilterPrintStream(LM_PORT_RECORD* port, const BYTE* data, DWORD length, BYTE* out, DWORD* outLength) {
  if (!data || !out || !outLength) return 0;
  Walk w{port, Mode::kOverride, data, length, out, 0};
  DWORD consumed = Run(w);
  *outLength = w.o;
  return consumed;
}
