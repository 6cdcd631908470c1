// What the language monitor's tests share: the model's suite names and a machine with the model's
// monitor DLL loaded from its system folder.
#pragma once
#include <windows.h>
#include <winsplp.h>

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

}  // namespace lmtest
