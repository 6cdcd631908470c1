/*
 * Plays the lower port monitor by filling a MONITOR2 table with static functions. The port handle
 * is the object itself, so each call gets back to its state by a cast. Writes and reads note the
 * size asked for, take the next scripted step and then move bytes, to or from the test's buffers
 * or an attached printer. Control calls answer from fields the test sets and count what was asked.
 */
#include "printer_port_monitor.h"

#include <algorithm>
#include <cstring>

namespace lmtest {

// Entries not set here stay null, so code under test can call only these five.
PrinterPortMonitor::PrinterPortMonitor() {
  table_.cbSize = sizeof(MONITOR2);
  table_.pfnWritePort = &Write;
  table_.pfnReadPort = &Read;
  table_.pfnGetPrinterDataFromPort = &Control;
  table_.pfnStartDocPort = &StartDoc;
  table_.pfnEndDocPort = &EndDoc;
}

BOOL WINAPI PrinterPortMonitor::StartDoc(HANDLE h, LPWSTR, DWORD, DWORD, LPBYTE) {
  ++Of(h)->startDocs;
  return Of(h)->startDocResult;
}

BOOL WINAPI PrinterPortMonitor::EndDoc(HANDLE h) {
  ++Of(h)->endDocs;
  return TRUE;
}

// False when the step fails the call; otherwise *moved is the most the call may move.
bool PrinterPortMonitor::Step(std::deque<PortStep>& steps, DWORD asked, DWORD* moved) {
  *moved = asked;
  // With the script used up, the whole request may move.
  if (steps.empty()) return true;
  PortStep s = steps.front();
  steps.pop_front();
  if (s.fail) {
    SetLastError(s.error);
    return false;
  }
  *moved = std::min(asked, s.bytes);
  return true;
}

BOOL WINAPI PrinterPortMonitor::Write(HANDLE h, LPBYTE data, DWORD size, LPDWORD written) {
  PrinterPortMonitor* m = Of(h);
  m->writeSizes.push_back(size);
  *written = 0;
  DWORD take = 0;
  if (!m->Step(m->writeSteps, size, &take)) return FALSE;
  // The printer may accept less than the step allows. What it took becomes the reported count, so
  // the caller sees a short write.
  if (m->printer_) take = DWORD(m->printer_->Receive({data, take}));
  m->written.insert(m->written.end(), data, data + take);
  *written = take;
  return TRUE;
}

BOOL WINAPI PrinterPortMonitor::Read(HANDLE h, LPBYTE data, DWORD size, LPDWORD read) {
  PrinterPortMonitor* m = Of(h);
  m->readAsks.push_back(size);
  *read = 0;
  DWORD give = 0;
  if (!m->Step(m->readSteps, size, &give)) return FALSE;
  // Limited by both the step and the bytes waiting. With none waiting, the read succeeds with 0
  // bytes.
  give = std::min<DWORD>(give, DWORD(m->readable.size()));
  std::copy_n(m->readable.begin(), give, data);
  m->readable.erase(m->readable.begin(), m->readable.begin() + give);
  *read = give;
  return TRUE;
}

BOOL WINAPI PrinterPortMonitor::Control(HANDLE h, DWORD code, LPWSTR, LPWSTR in, DWORD inSize, LPWSTR out,
                                        DWORD outSize, LPDWORD returned) {
  PrinterPortMonitor* m = Of(h);
  m->controls.push_back(code);
  auto* inBytes = reinterpret_cast<const uint8_t*>(in);
  m->lastIn.assign(inBytes, inBytes + (in ? inSize : 0));
  m->lastOutSize = outSize;
  *returned = 0;
  auto* bytes = reinterpret_cast<BYTE*>(out);
  switch (code) {
    case IOCTL_USBPRINT_SOFT_RESET:
      ++m->resets;
      if (m->printer_) m->printer_->SoftReset();
      return TRUE;
    case IOCTL_USBPRINT_GET_LPT_STATUS: {
      if (!bytes || outSize < 1) break;
      // Compared before the poll is counted: with lptReadyAfter at 2, the first two polls give
      // 0x08 and the third 0x18.
      bool ready = m->lptReadyAfter >= 0 && m->lptPolls >= m->lptReadyAfter;
      ++m->lptPolls;
      bytes[0] = ready ? 0x18 : 0x08;
      *returned = 1;
      return TRUE;
    }
    case IOCTL_USBPRINT_VENDOR_GET_COMMAND: {
      // A request without input counts as command 1, a plain status read.
      uint8_t command = inBytes && inSize > 0 ? inBytes[0] : 1;
      if (command >= 2 && command <= 4) {  // the exclusive session: take, release, query
        m->sessionCommands.push_back(command);
        if (m->failSession || !bytes) {
          SetLastError(ERROR_GEN_FAILURE);
          return FALSE;
        }
        uint8_t reply[3] = {command, m->sessionStatus[command], 0};
        DWORD n = std::min<DWORD>(outSize, 3);
        std::memcpy(bytes, reply, n);
        *returned = n;
        return TRUE;
      }
      ++m->statusReads;
      if (m->failStatus) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
      }
      if (!bytes) break;
      std::vector<uint8_t> block = m->printer_ ? m->printer_->StatusBlock() : m->status;
      // A small buffer gets the front of the block, and the returned count tells how much.
      DWORD n = std::min<DWORD>(outSize, DWORD(block.size()));
      std::memcpy(bytes, block.data(), n);
      *returned = n;
      return TRUE;
    }
    default:
      break;
  }
  // Unknown codes and requests lacking a needed output buffer end here.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace lmtest
