// The path blocks that follow the job header: preview, result log and error log, each present when the
// header's escape flags announce it. The blocks are collected whole before they are read; a block that
// the collected bytes do not hold, or a path without its terminator, makes the stream unusable.
#include <algorithm>
#include <cstring>

#include "langmon/data_path.h"
#include "langmon/port_record.h"

namespace {

constexpr DWORD kNoMemory = 1208;

bool Terminated(const WCHAR* path) {
  for (int i = 0; i < kLmPathChars; ++i)
    if (path[i] == 0) return true;
  return false;
}

bool ResultLogAnnounced(const LM_PORT_RECORD* port) {
  return TestEscapeFlag(port, kEscapeResultLog) || TestEscapeFlag(port, kEscapeLongResultLog);
}

// Copies the blocks out in their order; false when the bytes run out or a path is unterminated.
bool TakeBlocks(LM_PORT_RECORD* port) {
  const BYTE* at = port->PathBlockBuffer;
  DWORD left = port->PathBlockBytes;
  auto take = [&](void* block, DWORD size) {
    if (left < size) return false;
    std::memcpy(block, at, size);
    at += size;
    left -= size;
    return true;
  };
  if (TestEscapeFlag(port, kEscapePreviewBlock) &&
      (!take(&port->PreviewBlock, sizeof port->PreviewBlock) || !Terminated(port->PreviewBlock.path)))
    return false;
  if (ResultLogAnnounced(port) &&
      (!take(&port->ResultLogBlock, sizeof port->ResultLogBlock) || !Terminated(port->ResultLogBlock.path)))
    return false;
  if (TestEscapeFlag(port, kEscapeErrorLog) &&
      (!take(&port->ErrorLogBlock, sizeof port->ErrorLogBlock) || !Terminated(port->ErrorLogBlock.path)))
    return false;
  return true;
}

void ClearBlocks(LM_PORT_RECORD* port) {
  port->PreviewBlock = {};
  port->ResultLogBlock = {};
  port->ErrorLogBlock = {};
}

}  // namespace

bool CollectPathBlocks(LM_PORT_RECORD* port, const BYTE* data, DWORD length, DWORD* written) {
  *written = 0;
  if (port->BlocksComplete) return true;
  if (!port->PathBlockBuffer && port->PathBlockBytes > 0) {
    port->PathBlockBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, port->PathBlockBytes));
    if (!port->PathBlockBuffer) {
      port->ErrorMessageId = kNoMemory;
      return false;
    }
  }
  DWORD take = std::min(length, port->PathBlockBytes - port->PathBlockFill);
  if (take) std::memcpy(port->PathBlockBuffer + port->PathBlockFill, data, take);
  port->PathBlockFill += take;
  *written = take;
  if (port->PathBlockFill < port->PathBlockBytes) return true;
  port->BlocksComplete = 1;
  if (!TakeBlocks(port)) {
    ClearBlocks(port);
    port->DetailCode = kDetailBadStream;
  }
  return true;
}

void ResetPathBlocks(LM_PORT_RECORD* port) {
  if (port->PathBlockBuffer) GlobalFree(port->PathBlockBuffer);
  port->PathBlockBuffer = nullptr;
  port->EscapeFlags = 0;
  port->PathBlockBytes = 0;
  port->PathBlockFill = 0;
  port->BlocksComplete = 0;
  ClearBlocks(port);
}

void FreePathBlocks(LM_PORT_RECORD* port) {
  if (port->PathBlockBuffer) GlobalFree(port->PathBlockBuffer);
  port->PathBlockBuffer = nullptr;
  if (port->ErrorLogFile && port->ErrorLogFile != INVALID_HANDLE_VALUE) CloseHandle(port->ErrorLogFile);
  port->ErrorLogFile = nullptr;
  port->EscapeFlags = 0;
}

bool TestEscapeFlag(const LM_PORT_RECORD* port, DWORD flag) { return (port->EscapeFlags & flag) != 0; }

void SetEscapeFlag(LM_PORT_RECORD* port, DWORD flag, bool on) {
  if (on)
    port->EscapeFlags |= flag;
  else
    port->EscapeFlags &= ~flag;
}

bool ErrorLogSilent(const LM_PORT_RECORD* port) {
  return TestEscapeFlag(port, kEscapeErrorLog) && port->ErrorLogBlock.showMessages == 0;
}
