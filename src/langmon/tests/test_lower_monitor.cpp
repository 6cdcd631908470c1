/*
 * Implements a MONITOR2 whose functions log each call as text and answer from switches that the
 * test sets. The monitor handle is the TestLowerMonitor itself, and OpenPort hands out pointers to
 * Port entries that lead back to it through owner. Calls on a port pass through Record, which also
 * counts those made after ClosePort. One mutex guards the logs, and the accessors return copies,
 * so a test can look while other threads are still calling.
 */
#include "test_lower_monitor.h"

#include <algorithm>

#include "testkit/strings.h"

namespace lmtest {

// The callbacks have to be static to fit the MONITOR2 function pointers, so each finds its object
// through the handle. The struct is a friend of TestLowerMonitor because it writes to private
// members.
struct LowerFunctions {
  static TestLowerMonitor::Port* PortOf(HANDLE h) { return static_cast<TestLowerMonitor::Port*>(h); }

  static BOOL WINAPI OpenPort(HANDLE monitor, LPWSTR name, PHANDLE port) {
    auto* self = static_cast<TestLowerMonitor*>(monitor);
    std::lock_guard hold(self->lock_);
    // Logged before the error switch is looked at, so a refused open shows up in calls() as well.
    // Record cannot be used here, as there is no Port yet.
    self->calls_.push_back("OpenPort " + testkit::u8(name));
    if (self->openPortError) {
      SetLastError(self->openPortError);
      return FALSE;
    }
    // A deque keeps its elements in place on push_back, so handles given out earlier stay valid.
    // Entries are not removed on close, which lets a late call still read its port's closed flag.
    self->ports_.push_back({self, name});
    *port = &self->ports_.back();
    return TRUE;
  }
  static BOOL WINAPI StartDocPort(HANDLE port, LPWSTR printer, DWORD job, DWORD level, LPBYTE info) {
    // The lock must be released at the end of this block: Record takes the same non-recursive
    // mutex and would deadlock. A null document name is kept as an empty one.
    if (level == 1 && info) {
      TestLowerMonitor* self = PortOf(port)->owner;
      const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(info);
      std::lock_guard hold(self->lock_);
      self->documents_.emplace_back(doc->pDocName ? doc->pDocName : u"");
    }
    PortOf(port)->owner->Record(PortOf(port), "StartDocPort " + testkit::u8(printer ? printer : u"") + " " +
                                                std::to_string(job) + " " + std::to_string(level));
    return PortOf(port)->owner->startDocResult;
  }
  static BOOL WINAPI WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written) {
    TestLowerMonitor* self = PortOf(port)->owner;
    // Record comes before the lock for the same reason. The bytes of all ports then go into one
    // buffer in order of arrival.
    self->Record(PortOf(port), "WritePort " + std::to_string(size));
    std::lock_guard hold(self->lock_);
    self->written_.insert(self->written_.end(), buffer, buffer + size);
    *written = size;
    return TRUE;
  }
  static BOOL WINAPI ReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read) {
    TestLowerMonitor* self = PortOf(port)->owner;
    self->Record(PortOf(port), "ReadPort " + std::to_string(size));
    // Gives at most what readData holds and does not use it up: with the default bytes, each read
    // of 2 returns 0x11 and 0x22 again.
    DWORD n = std::min<DWORD>(size, static_cast<DWORD>(self->readData.size()));
    std::copy_n(self->readData.begin(), n, buffer);
    *read = n;
    return TRUE;
  }
  static BOOL WINAPI EndDocPort(HANDLE port) {
    PortOf(port)->owner->Record(PortOf(port), "EndDocPort");
    return TRUE;
  }
  static BOOL WINAPI ClosePort(HANDLE port) {
    // Recorded before closed is set, so the first ClosePort does not count as a late call but a
    // second one does.
    PortOf(port)->owner->Record(PortOf(port), "ClosePort");
    PortOf(port)->closed = true;
    return TRUE;
  }
  static BOOL WINAPI GetPrinterDataFromPort(HANDLE port, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR, DWORD,
                                            LPDWORD) {
    PortOf(port)->owner->Record(PortOf(port), "GetPrinterDataFromPort " + std::to_string(control));
    return TRUE;
  }
  static BOOL WINAPI SetPortTimeOuts(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD) {
    TestLowerMonitor* self = PortOf(port)->owner;
    self->Record(PortOf(port), "SetPortTimeOuts");
    std::lock_guard hold(self->lock_);
    self->timeouts_ = *timeouts;
    return TRUE;
  }
  static DWORD WINAPI SendRecvBidiDataFromPort(HANDLE port, DWORD, LPCWSTR, PBIDI_REQUEST_CONTAINER,
                                               PBIDI_RESPONSE_CONTAINER*) {
    PortOf(port)->owner->Record(PortOf(port), "SendRecvBidiDataFromPort");
    return PortOf(port)->owner->bidiResult;
  }
};

// Table entries not set here stay null from the member's initializer, so only these functions can
// be called.
TestLowerMonitor::TestLowerMonitor() {
  table_.cbSize = sizeof(MONITOR2);
  table_.pfnOpenPort = LowerFunctions::OpenPort;
  table_.pfnStartDocPort = LowerFunctions::StartDocPort;
  table_.pfnWritePort = LowerFunctions::WritePort;
  table_.pfnReadPort = LowerFunctions::ReadPort;
  table_.pfnEndDocPort = LowerFunctions::EndDocPort;
  table_.pfnClosePort = LowerFunctions::ClosePort;
  table_.pfnGetPrinterDataFromPort = LowerFunctions::GetPrinterDataFromPort;
  table_.pfnSetPortTimeOuts = LowerFunctions::SetPortTimeOuts;
  table_.pfnSendRecvBidiDataFromPort = LowerFunctions::SendRecvBidiDataFromPort;
}

// Must be called without lock_ held. The late-call counter is atomic and needs no lock.
void TestLowerMonitor::Record(Port* port, std::string call) {
  if (port->closed) ++afterClose_;
  std::lock_guard hold(lock_);
  calls_.push_back(std::move(call));
}

std::vector<std::string> TestLowerMonitor::calls() const {
  std::lock_guard hold(lock_);
  return calls_;
}

bool TestLowerMonitor::called(const std::string& prefix) const {
  std::lock_guard hold(lock_);
  // rfind from position 0 is a starts-with test: "WritePort" finds "WritePort 4", but "WritePort
  // 4" would also find "WritePort 40".
  return std::any_of(calls_.begin(), calls_.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

std::vector<uint8_t> TestLowerMonitor::written() const {
  std::lock_guard hold(lock_);
  return written_;
}

COMMTIMEOUTS TestLowerMonitor::lastTimeouts() const {
  std::lock_guard hold(lock_);
  return timeouts_;
}

std::vector<std::u16string> TestLowerMonitor::documents() const {
  std::lock_guard hold(lock_);
  return documents_;
}

}  // namespace lmtest
