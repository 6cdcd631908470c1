// What the language monitor's tests share: the model's suite names and a machine with the model's
// monitor DLL loaded from its system folder.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <deque>
#include <vector>

#include "langmon/port_record.h"
#include "test_lower_monitor.h"
#include "testkit/machine_test.h"

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
#else
#define MODEL_SUITE(name) name##ModelB
#endif

namespace lmtest {

// The monitor DLL's file name in this model.
const char16_t* MonitorFileName();

class LoadedMonitor : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HMODULE module_ = nullptr;
  PFN_InitializePrintMonitor2 init_ = nullptr;
};

// A machine with the monitor's core linked in: monitor records made through the initialisation, ports
// opened over a test lower monitor. The records are released at the end of each test.
class MonitorTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A monitor record for a spooler that is local, or serves `server`; NULL when initialisation failed.
  HANDLE Init(BOOL local, LPCWSTR server = nullptr);
  // OpenPortEx over `lower_`; NULL on failure (the last error is OpenPortEx's).
  HANDLE Open(LPCWSTR port, LPCWSTR printer = u"Label Printer", HANDLE monitor = nullptr);
  static LM_PORT_RECORD* Record(HANDLE port) { return static_cast<LM_PORT_RECORD*>(port); }

  TestLowerMonitor lower_;
  MONITOR2* table_ = nullptr;

 private:
  std::deque<MONITORINIT> inits_;
  std::vector<HANDLE> monitors_;
};

}  // namespace lmtest
