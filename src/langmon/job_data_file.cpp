// The job data file (every byte the printer was given, before the overrides) with the page index of
// where each label starts in it, and the count of pages that went to the printer.
#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"

namespace {

constexpr DWORD kDetailJobDataWrite = 202;
constexpr DWORD kDetailPageIndexWrite = 206;
constexpr BYTE kEsc = 0x1B;
constexpr BYTE kFormFeed = 0x0C;
constexpr DWORD kRasterHeaderBytes = 8;

bool HasFile(HANDLE file) { return file && file != INVALID_HANDLE_VALUE; }

// The pending label offsets, made offsets in the job data file, go to the end of the page index.
bool FlushOffsets(LM_PORT_RECORD* port) {
  if (port->IndexCount == 0) return true;
  if (!HasFile(port->PageIndexFile)) {
    port->IndexCount = 0;
    return true;
  }
  for (DWORD k = 0; k < port->IndexCount; ++k) port->PageOffsets[k] += INT64(port->JobDataBytes);
  return FlushPageOffsets(port);
}

// Bytes of the packet whose first `have` bytes are `head`; 0 when more are needed to tell, 1 for an
// ESC that opens no packet.
DWORD PacketLength(const BYTE* head, DWORD have) {
  if (have < 2) return 0;
  if (head[1] == '{') return have >= 3 ? DWORD(head[2]) + 3 : 0;
  if (head[1] != '.') return 1;
  if (have < kRasterHeaderBytes) return 0;
  return kRasterHeaderBytes + (DWORD(head[6] | (head[7] << 8)) + 7) / 8 * head[5];
}

void CountFeed(LM_PORT_RECORD* port) {
  if (port->PagesSent == port->PagesSentPeak) port->PagesSentPeak++;
  port->PagesSent++;
}

// Completes a held packet start from the new bytes; the bytes of `data` used.
DWORD FinishTail(LM_PORT_RECORD* port, const BYTE* data, DWORD length) {
  DWORD used = 0;
  while (port->ProgressTailBytes > 0 && used < length) {
    port->ProgressTail[port->ProgressTailBytes++] = data[used++];
    DWORD size = PacketLength(port->ProgressTail, port->ProgressTailBytes);
    if (size == 0 && port->ProgressTailBytes < sizeof port->ProgressTail) continue;
    if (size == 1) {  // a lone ESC: the byte after it is walked as any other
      port->ProgressTailBytes = 0;
      return used - 1;
    }
    port->ProgressCarry = size > port->ProgressTailBytes ? size - port->ProgressTailBytes : 0;
    port->ProgressTailBytes = 0;
  }
  return used;
}

}  // namespace

bool WriteJobDataTo(LM_PORT_RECORD* port, HANDLE file, const BYTE* data, DWORD length) {
  if (!HasFile(file)) {  // an application preview keeps no job data
    port->IndexCount = 0;
    return true;
  }
  if (length > 0 && (!data || !WriteAll(file, data, length))) {
    port->DetailCode = kDetailJobDataWrite;
    return false;
  }
  if (!FlushOffsets(port)) {
    if (!port->DetailCode) port->DetailCode = kDetailPageIndexWrite;
    return false;
  }
  port->JobDataBytes += length;
  return true;
}

bool WriteJobData(LM_PORT_RECORD* port, const BYTE* data, DWORD length) {
  return WriteJobDataTo(port, port->JobDataFile, data, length);
}

void CountPages(LM_PORT_RECORD* port, const BYTE* data, DWORD length) {
  if (!WillPrint(port) || !data) return;
  DWORD i = FinishTail(port, data, length);
  while (i < length) {
    if (port->ProgressCarry > 0) {
      DWORD skip = std::min(port->ProgressCarry, length - i);
      port->ProgressCarry -= skip;
      i += skip;
      continue;
    }
    BYTE b = data[i];
    if (b == kFormFeed) CountFeed(port);
    if (b != kEsc) {
      ++i;
      continue;
    }
    DWORD have = std::min<DWORD>(length - i, kRasterHeaderBytes);
    DWORD size = PacketLength(data + i, have);
    if (size == 0) {  // the packet's start runs past the data: keep it for the next call
      std::memcpy(port->ProgressTail, data + i, length - i);
      port->ProgressTailBytes = length - i;
      return;
    }
    port->ProgressCarry = size;
  }
}

void FreeProgressCarry(LM_PORT_RECORD* port) {
  port->ProgressCarry = 0;
  port->ProgressTailBytes = 0;
}

void ResetProgress(LM_PORT_RECORD* port) {
  port->PagesSent = 0;
  port->PagesSentPeak = 0;
  port->PrinterCounter = 0;
  port->LoggedError = 0;
  FreeProgressCarry(port);
  port->ProgressJobId = port->JobId;
}
