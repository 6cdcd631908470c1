// GetProcAddress by name and by ordinal, through the table built from dll_a.def.
#include <gtest/gtest.h>

#include "modules_fixture.h"

// Looks up functions and a data item of one loaded library by ordinal and by name, and calls each
// function found to prove that the address is the right one. A second table holds lookups that
// must fail, among them an export that can be reached by ordinal 2 but not by its name.
TEST_F(ModulesTest, ExportsResolveByOrdinalAndNameAsTheDefFileSays) {
  HMODULE h = LoadLibraryW(install("modtest_a.dll", u"C:\\Windows\\System32").c_str());
  ASSERT_NE(h, nullptr);
  struct Found {
    LPCSTR proc;
    const char* label;
    int result;
  } found[] = {
      {MAKEINTRESOURCEA(1), "@1", 42},
      {MAKEINTRESOURCEA(2), "@2 NONAME", 7},
      {MAKEINTRESOURCEA(3), "@3 assigned", 3},
      {MAKEINTRESOURCEA(5), "@5 alias", 9},
      {"ModA_Answer", "ModA_Answer", 42},
      {"ModA_Alias", "ModA_Alias", 9},
      {"ModA_Internal", "ModA_Internal", 9},  // exported from the module as well
      {"ModA_Later", "ModA_Later", 3},
  };
  for (const auto& f : found) {
    auto fn = proc<int (*)()>(h, f.proc);
    ASSERT_NE(fn, nullptr) << f.label;
    EXPECT_EQ(fn(), f.result) << f.label;
  }
  auto data = reinterpret_cast<int*>(GetProcAddress(h, MAKEINTRESOURCEA(7)));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*data, 5);
  // Ordinal and name must lead to the same variable, not just to equal values.
  EXPECT_EQ(reinterpret_cast<int*>(GetProcAddress(h, "ModA_Data")), data);

  struct Missing {
    LPCSTR proc;
    const char* label;
  } missing[] = {
      {MAKEINTRESOURCEA(4), "@4 unused"},
      {MAKEINTRESOURCEA(10), "@10"},
      {MAKEINTRESOURCEA(0), "@0"},
      {"ModA_Hidden", "NONAME by name"},
      {"moda_answer", "names keep their case"},
      {"GetLastError", "a function of a library it uses"},
      {"NoSuchFunction", "unknown"},
  };
  for (const auto& m : missing) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(h, m.proc), nullptr) << m.label;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND}) << m.label;
  }
  EXPECT_TRUE(FreeLibrary(h));
  SetLastError(0);
  // The single reference has been released, so the error now concerns the module and no longer the
  // procedure.
  EXPECT_EQ(GetProcAddress(h, "ModA_Answer"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}
