// A port monitor below the language monitor for tests: a MONITOR2 of test functions that records every
// call, with switches that make its calls fail or block. It stands for the platform's port monitor.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace lmtest {

class TestLowerMonitor {
 public:
  TestLowerMonitor();
  TestLowerMonitor(const TestLowerMonitor&) = delete;
  TestLowerMonitor& operator=(const TestLowerMonitor&) = delete;

  MONITOR2* table() { return &table_; }
  HANDLE handle() { return this; }

  // Every call in order, as "OpenPort USB001", "WritePort 4", "ClosePort", ...
  std::vector<std::string> calls() const;
  bool called(const std::string& prefix) const;
  std::vector<uint8_t> written() const;
  // Calls that reached a port after its ClosePort.
  int callsAfterClose() const { return afterClose_; }
  COMMTIMEOUTS lastTimeouts() const;
  // The document name of each StartDocPort that was given a level-1 document, in order.
  std::vector<std::u16string> documents() const;

  DWORD openPortError = 0;      // OpenPort fails with it
  BOOL startDocResult = TRUE;   // StartDocPort's answer
  DWORD bidiResult = 0x1234;    // SendRecvBidiDataFromPort's answer
  std::vector<uint8_t> readData{0x11, 0x22, 0x33};

  struct Port {
    TestLowerMonitor* owner;
    std::u16string name;
    bool closed = false;
  };

 private:
  friend struct LowerFunctions;
  void Record(Port* port, std::string call);

  MONITOR2 table_{};
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
  std::vector<uint8_t> written_;
  std::vector<std::u16string> documents_;
  std::deque<Port> ports_;
  COMMTIMEOUTS timeouts_{};
  std::atomic<int> afterClose_{0};
};

}  // namespace lmtest
