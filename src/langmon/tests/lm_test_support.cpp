/*
 * Prepares the two kinds of test machine. One loads the built DLL from the system folder and looks
 * up its entry point; the other calls the linked-in core and opens ports over a test lower
 * monitor. The second keeps a list of the monitor records it made, so that TearDown can release
 * them.
 */
#include "lm_test_support.h"

#include <filesystem>
#include <string>

#include "langmon/monitor_entry.h"
#include "langmon/os_classify.h"
#include "langmon/record_list.h"

namespace lmtest {

const char16_t* MonitorFileName() {
#if defined(ORBELL_MODEL_A)
  return u"ORBM310LM.dll";
#else
  return u"ORBM220LM.dll";
#endif
}

void LoadedMonitor::SetUp() {
  MachineTest::SetUp();
  std::u16string path = std::u16string(u"C:\\Windows\\System32\\") + MonitorFileName();
  std::filesystem::copy_file(LANGMON_DLL, host(path), std::filesystem::copy_options::overwrite_existing);
  module_ = LoadLibraryW(path.c_str());
  ASSERT_NE(module_, nullptr) << GetLastError();
  init_ = reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module_, "InitializePrintMonitor2"));
}

void LoadedMonitor::TearDown() {
  if (module_) FreeLibrary(module_);
  MachineTest::TearDown();
}

void MonitorTest::SetUp() {
  MachineTest::SetUp();
  ForgetOsVersion();
  SetCloseWaitMs(kCloseWaitMs);
}

void MonitorTest::TearDown() {
  for (HANDLE monitor : monitors_) {
    // The list inside the record goes first, since it is reached through the record that
    // GlobalFree then releases.
    FreeMonitorList(static_cast<LM_MONITOR_RECORD*>(monitor));
    GlobalFree(monitor);
  }
  MachineTest::TearDown();
}

HANDLE MonitorTest::Init(BOOL local, LPCWSTR server) {
  // The deque keeps earlier elements in place as it grows, so a MONITORINIT address already handed
  // out stays valid for the whole test.
  MONITORINIT& init = inits_.emplace_back();
  init.cbSize = sizeof(MONITORINIT);
  init.bLocal = local;
  init.pszServerName = server;
  HANDLE monitor = nullptr;
  // Only a successful call is remembered for TearDown, so a failed one leaves nothing to free.
  table_ = InitializeMonitor(&init, &monitor);
  if (!table_) return nullptr;
  monitors_.push_back(monitor);
  return monitor;
}

HANDLE MonitorTest::Open(LPCWSTR port, LPCWSTR printer, HANDLE monitor) {
  HANDLE handle = nullptr;
  if (!OpenPortEx(monitor, lower_.handle(), const_cast<LPWSTR>(port), const_cast<LPWSTR>(printer), &handle,
                  lower_.table()))
    return nullptr;
  return handle;
}

}  // namespace lmtest
