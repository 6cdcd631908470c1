// System libraries winplat implements: loading by name, their exports, and the switches that hide them.
#include <gtest/gtest.h>
#include <winplat/control.h>

#include "modules_fixture.h"
#include "testkit/child.h"

TEST_F(ModulesTest, VirtualSystemLibrariesHandOutWinplatsFunctions) {
  struct Case {
    const char16_t* module;
    const char* proc;
    void* address;
  } cases[] = {
      {u"kernel32.dll", "IsWow64Process2", reinterpret_cast<void*>(&IsWow64Process2)},
      {u"KERNEL32", "GetNativeSystemInfo", reinterpret_cast<void*>(&GetNativeSystemInfo)},
      {u"ntdll.dll", "RtlGetVersion", reinterpret_cast<void*>(&RtlGetVersion)},
      {u"version.dll", "GetFileVersionInfoSizeW", reinterpret_cast<void*>(&GetFileVersionInfoSizeW)},
      {u"Version", "VerQueryValueW", reinterpret_cast<void*>(&VerQueryValueW)},
  };
  for (const auto& c : cases) {
    HMODULE h = LoadLibraryW(c.module);
    ASSERT_NE(h, nullptr) << c.proc;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, c.proc)), c.address) << c.proc;
    EXPECT_EQ(GetModuleHandleW(c.module), h) << c.proc;
    EXPECT_TRUE(FreeLibrary(h));
  }
  HMODULE k = GetModuleHandleW(u"kernel32.dll");
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\System32\\KERNEL32.DLL"), k);
  EXPECT_EQ(winplat::ModuleReferenceCount(k), 1);
  EXPECT_TRUE(FreeLibrary(k));
  EXPECT_EQ(winplat::ModuleReferenceCount(k), 0);
  EXPECT_EQ(module_path(k), u"C:\\Windows\\System32\\kernel32.dll");
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(k, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});
}

TEST_F(ModulesTest, AFileNamedLikeAVirtualLibraryDoesNotShadowIt) {
  install("modtest_a.dll", u"C:\\Windows\\System32", "kernel32.dll");
  HMODULE h = LoadLibraryW(u"kernel32.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "IsWow64Process2"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "ModA_Answer"), nullptr);
  EXPECT_TRUE(dllmain_log().empty());
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(ModulesTest, HiddenLibrariesAndExportsAreMissing) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"Clusapi.dll"), nullptr);  // never provided
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});

  winplat::SetVirtualModuleHidden(u"VERSION.DLL");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"version.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  EXPECT_EQ(GetModuleHandleW(u"version.dll"), nullptr);
  winplat::SetVirtualModuleHidden(u"version.dll", false);
  EXPECT_NE(GetModuleHandleW(u"version.dll"), nullptr);

  HMODULE k = GetModuleHandleW(u"kernel32.dll");
  winplat::SetVirtualExportHidden(u"Kernel32.dll", "IsWow64Process2");
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(k, "IsWow64Process2"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});
  EXPECT_NE(GetProcAddress(k, "IsWow64Process"), nullptr);
  winplat::ResetModuleSwitches();
  EXPECT_NE(GetProcAddress(k, "IsWow64Process2"), nullptr);
}

TESTKIT_CHILD(probe_hidden) {
  bool version_missing = LoadLibraryW(u"version.dll") == nullptr && GetLastError() == ERROR_MOD_NOT_FOUND;
  HMODULE k = GetModuleHandleW(u"kernel32.dll");
  bool export_missing = k && !GetProcAddress(k, "IsWow64Process2") && GetLastError() == ERROR_PROC_NOT_FOUND;
  bool others_there = k && GetProcAddress(k, "IsWow64Process") && GetModuleHandleW(u"ntdll.dll");
  return (version_missing ? 0 : 1) | (export_missing ? 0 : 2) | (others_there ? 0 : 4);
}

TEST_F(ModulesTest, MachineSettingsHideLibrariesInOtherProcesses) {
  winplat::SetMachineSetting("modules", "Hide", "version.dll, kernel32.dll!IsWow64Process2");
  EXPECT_EQ(testkit::run_child("probe_hidden"), 0);
}
