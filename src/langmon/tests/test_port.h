// A port record for the port I/O and status code, zero-filled as the monitor makes it (with its lock), named and
// joined to a test lower monitor; the status block it reads can be set byte by byte.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "langmon/port_record.h"
#include "langmon/status_block.h"
#include "lm_test_support.h"
#include "printer_port_monitor.h"
#include "testkit/machine_test.h"

// Value-parameterised suites named per model (the names are pasted, so they go through one more macro).
#define LM_TEST_P(suite, name) TEST_P(suite, name)
#define LM_INSTANTIATE(prefix, suite, ...) INSTANTIATE_TEST_SUITE_P(prefix, suite, __VA_ARGS__)

namespace lmtest {

// Each test on a machine of its own: the clock, the last error and the fault switches are its own.
class LmTest : public testkit::MachineTest {};
template <class P>
class LmParamTest : public testkit::MachineTest, public ::testing::WithParamInterface<P> {};

class TestPort {
 public:
  explicit TestPort(std::u16string name = u"USB001");
  ~TestPort();
  TestPort(const TestPort&) = delete;
  TestPort& operator=(const TestPort&) = delete;

  LM_PORT_RECORD* operator->() { return record_; }
  LM_PORT_RECORD* get() { return record_; }
  PrinterPortMonitor& lower() { return lower_; }
  // The read buffer the soft mode gives a non-USB port.
  void GiveReadBuffer();

  // Sets bytes of the current status (Status) by offset.
  void SetStatus(std::initializer_list<std::pair<int, BYTE>> bytes);
  // Sets bytes of the block the printer answers next.
  void SetPrinterBlock(std::initializer_list<std::pair<int, BYTE>> bytes);

 private:
  PrinterPortMonitor lower_;
  LM_PORT_RECORD* record_ = nullptr;
  LmPortGuard* guard_ = nullptr;
  std::u16string name_;
  std::vector<BYTE> readBuffer_;
};

// A block of the current model's size with the given bytes set.
std::vector<uint8_t> Block(std::initializer_list<std::pair<int, BYTE>> bytes);

}  // namespace lmtest
