// A machine per test, with the test libraries of the build at hand to copy into it.
#pragma once
#include <windows.h>
#include <winplat/modules_control.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"

class ModulesTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Copies the build's `library` (e.g. "modtest_a.dll") into a folder of the machine, optionally under
  // another name; returns the Windows path.
  std::u16string install(const std::string& library, const std::u16string& folder, const std::string& as = {});
  // The lines the test libraries' DllMain calls wrote (see dll_log.h).
  std::vector<std::string> dllmain_log() const;
  void clear_dllmain_log() const;
  static std::u16string module_path(HMODULE h);
};

// A machine with the test library modtest_a.dll loaded from System32 as h_.
class LoadedTestModule : public ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    h_ = LoadLibraryW(install("modtest_a.dll", u"C:\\Windows\\System32").c_str());
    ASSERT_NE(h_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(h_);
    ModulesTest::TearDown();
  }
  HMODULE h_ = nullptr;
};

// An export as a typed function pointer (through void*, as a FARPROC of another type is cast).
template <class F>
F proc(HMODULE h, LPCSTR name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

// The host path of a file the build made (test libraries and programs).
std::string build_file(const std::string& name);
