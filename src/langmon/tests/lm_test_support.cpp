#include "lm_test_support.h"

#include <filesystem>
#include <string>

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

}  // namespace lmtest
