#include "usb/usb_port.h"

#include <winplat/control.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/monitor_edge.h"
#include "common/port_timeouts.h"

namespace sim::ports {
namespace {

constexpr DWORD kPollMs = 10;  // simulated time between two tries while the printer takes nothing

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

}  // namespace

UsbPort::~UsbPort() {
  if (inDoc_) EndDoc();
}

BOOL UsbPort::StartDoc() {
  std::lock_guard g(lock_);
  std::vector<uint8_t> reply;
  if (DWORD e = Exchange(link_, frame::kStartDoc, {}, &reply)) return Fail(e);
  if (reply.size() != 1) return Fail(ERROR_INVALID_DATA);
  if (reply[0] != 0) return Fail(ERROR_BUSY);  // another connection holds the printer
  inDoc_ = true;
  return TRUE;
}

BOOL UsbPort::EndDoc() {
  std::lock_guard g(lock_);
  if (!inDoc_) return TRUE;
  inDoc_ = false;
  std::vector<uint8_t> reply;
  if (DWORD e = Exchange(link_, frame::kEndDoc, {}, &reply)) return Fail(e);
  return TRUE;
}

BOOL UsbPort::Write(const BYTE* data, DWORD size, LPDWORD written) {
  if (!written || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  *written = 0;
  if (auto cap = winplat::TakeShortWrite(SwitchName(kUsbModule, "WritePort"))) size = std::min(size, *cap);
  if (size == 0) return TRUE;
  std::lock_guard g(lock_);
  const uint64_t start = GetTickCount64(), budget = WriteBudgetMs(timeouts_, size);
  DWORD done = 0;
  while (done < size) {
    DWORD chunk = std::min<DWORD>(size - done, kMaxPayload);
    std::vector<uint8_t> reply;
    uint32_t taken = 0;
    DWORD e = Exchange(link_, frame::kData, std::span(data + done, chunk), &reply);
    if (!e && (!ReadDword(reply, &taken) || taken > chunk)) e = ERROR_INVALID_DATA;
    if (e) {
      *written = done;
      return Fail(e);
    }
    done += taken;
    if (taken == chunk) continue;
    if (GetTickCount64() - start >= budget) break;
    Sleep(kPollMs);
  }
  *written = done;
  return done ? TRUE : Fail(ERROR_TIMEOUT);
}

BOOL UsbPort::Read(BYTE* data, DWORD size, LPDWORD read) {
  if (!read || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  *read = 0;
  if (size == 0) return TRUE;
  std::lock_guard g(lock_);
  const uint64_t start = GetTickCount64(), budget = ReadBudgetMs(timeouts_, size);
  for (;;) {
    std::vector<uint8_t> reply;
    if (DWORD e = Exchange(link_, frame::kRead, DwordPayload(std::min<DWORD>(size, kMaxPayload)), &reply))
      return Fail(e);
    if (reply.size() > size) return Fail(ERROR_INVALID_DATA);
    if (!reply.empty()) {
      std::memcpy(data, reply.data(), reply.size());
      *read = static_cast<DWORD>(reply.size());
      return TRUE;
    }
    if (GetTickCount64() - start >= budget) return TRUE;
    Sleep(kPollMs);
  }
}

BOOL UsbPort::SetTimeouts(const COMMTIMEOUTS* timeouts) {
  if (!timeouts) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard g(lock_);
  timeouts_ = *timeouts;
  return TRUE;
}

BOOL UsbPort::ControlCode(DWORD control, LPCWSTR valueName, const void* in, DWORD inSize, void* out,
                          DWORD outSize, LPDWORD returned) {
  std::lock_guard g(lock_);
  return AnswerControlCode(link_, control, valueName, in, inSize, out, outSize, returned,
                           std::numeric_limits<size_t>::max());
}

}  // namespace sim::ports
