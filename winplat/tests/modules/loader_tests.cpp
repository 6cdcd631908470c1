// Finding libraries: the search order, names with and without extension, module handles and paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/paths.h"
#include "modules_fixture.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

namespace {

constexpr const char16_t* kApp = u"C:\\App";
constexpr const char16_t* kSystem32 = u"C:\\Windows\\System32";

}  // namespace

TEST_F(ModulesTest, BareNamesFollowTheWindowsSearchOrder) {
  struct Case {
    const char* name;
    std::vector<std::u16string> copies;  // folders holding modtest_a.dll
    DWORD flags;
    const char* found;  // nullptr: ERROR_MOD_NOT_FOUND
  } cases[] = {
      {"modtest_a", {kApp, kSystem32}, 0, "C:\\App\\modtest_a.dll"},
      {"modtest_a.dll", {kSystem32, u"C:\\Windows"}, 0, "C:\\Windows\\System32\\modtest_a.dll"},
      {"MODTEST_A.DLL", {u"C:\\Windows", u"C:\\Work"}, 0, "C:\\Windows\\modtest_a.dll"},
      {"modtest_a", {u"C:\\Work"}, 0, "C:\\Work\\modtest_a.dll"},  // the current directory comes last
      {"modtest_a", {u"C:\\Work"}, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, nullptr},
      {"modtest_a", {kApp, kSystem32}, LOAD_LIBRARY_SEARCH_SYSTEM32, "C:\\Windows\\System32\\modtest_a.dll"},
      {"modtest_a", {kSystem32}, LOAD_LIBRARY_SEARCH_APPLICATION_DIR, nullptr},
      {"modtest_a", {kSystem32}, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, "C:\\Windows\\System32\\modtest_a.dll"},
      {"modtest_a.", {kSystem32}, 0, nullptr},  // a trailing dot: no ".dll" is added
      {"C:\\Lib\\modtest_a.dll", {u"C:\\Lib", kApp}, 0, "C:\\Lib\\modtest_a.dll"},
      {"C:\\Lib\\modtest_a.dll", {kApp}, 0, nullptr},
      {"not_there", {}, 0, nullptr},
  };
  winplat::SetProgramPath(u"C:\\App\\app.exe");
  ASSERT_TRUE(winplat::paths::set_current_directory(u"C:\\Work"));
  for (const auto& c : cases) {
    for (const auto& folder : c.copies) install("modtest_a.dll", folder);
    SetLastError(0);
    HMODULE h = LoadLibraryExW(u16(c.name).c_str(), nullptr, c.flags);
    if (!c.found) {
      EXPECT_EQ(h, nullptr) << c.name;
      EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND}) << c.name;
    } else {
      ASSERT_NE(h, nullptr) << c.name;
      EXPECT_EQ(u8(module_path(h)), c.found) << c.name;
      EXPECT_TRUE(FreeLibrary(h));
    }
    for (const auto& folder : c.copies) std::filesystem::remove(host(folder + u"\\modtest_a.dll"));
  }
  winplat::paths::set_current_directory(kSystem32);
}

TEST_F(ModulesTest, ALoadedModuleOfTheSameNameWinsOverTheSearch) {
  auto lib = install("modtest_a.dll", u"C:\\Lib");
  install("modtest_a.dll", kSystem32);
  HMODULE first = LoadLibraryW(lib.c_str());
  ASSERT_NE(first, nullptr);
  HMODULE again = LoadLibraryW(u"MODTEST_A");
  EXPECT_EQ(again, first);
  EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), first);
  EXPECT_EQ(GetModuleHandleW(u"c:\\lib\\MODTEST_A.dll"), first);
  EXPECT_EQ(GetModuleHandleW(u"C:\\Windows\\System32\\modtest_a.dll"), nullptr);
  EXPECT_EQ(winplat::ModuleReferenceCount(first), 2);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(first));
}

TEST_F(ModulesTest, FilesThatAreNoLibrariesAreRefused) {
  std::filesystem::create_directories(host(kSystem32));
  std::ofstream(host(u"C:\\Windows\\System32\\notes.dll")) << "not a library";
  install("modtest_app.exe", kSystem32, "program.dll");  // an executable, not a library
  struct Case {
    const char16_t* name;
    DWORD error;
  } cases[] = {
      {u"notes.dll", ERROR_BAD_EXE_FORMAT},
      {u"program.dll", ERROR_BAD_EXE_FORMAT},
      {u"C:\\Windows\\System32", ERROR_MOD_NOT_FOUND},  // a folder
      {u"D:\\other\\modtest_a.dll", ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(c.name), nullptr) << u8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << u8(c.name);
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"modtest_a.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | LOAD_LIBRARY_SEARCH_SYSTEM32),
            nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(ModulesTest, ModuleFileNamesTruncateLikeWindows) {
  HMODULE h = LoadLibraryW(install("modtest_a.dll", u"C:\\Tools").c_str());
  ASSERT_NE(h, nullptr);
  const std::string full = "C:\\Tools\\modtest_a.dll";  // 22 characters
  struct Case {
    DWORD size;
    DWORD result;
    const char* text;
    DWORD error;  // 0: not set
  } cases[] = {
      {64, 22, "C:\\Tools\\modtest_a.dll", 0},
      {23, 22, "C:\\Tools\\modtest_a.dll", 0},
      {22, 22, "C:\\Tools\\modtest_a.dl", ERROR_INSUFFICIENT_BUFFER},
      {5, 5, "C:\\T", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    WCHAR buf[64];
    std::fill(std::begin(buf), std::end(buf), u'#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(h, buf, c.size), c.result) << c.size;
    EXPECT_EQ(u8(buf), c.text) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  char narrow[8];
  EXPECT_EQ(GetModuleFileNameA(h, narrow, sizeof narrow), DWORD{8});
  EXPECT_STREQ(narrow, "C:\\Tool");
  EXPECT_EQ(GetModuleFileNameW(h, nullptr, 0), DWORD{0});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  EXPECT_TRUE(FreeLibrary(h));
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(h, nullptr, 0), DWORD{0});
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}

TEST_F(ModulesTest, TheProgramIsModuleNullWithItsWindowsPath) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  HMODULE from_address = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&build_file), &from_address));
  EXPECT_EQ(from_address, program);
  // A program outside the machine (this test, in the build tree) appears in the system folder.
  EXPECT_EQ(u8(module_path(nullptr)), "C:\\Windows\\System32\\winplat_modules_tests");
  winplat::SetProgramPath(u"C:\\Program Files\\Orbell\\setup.exe");
  EXPECT_EQ(u8(module_path(nullptr)), "C:\\Program Files\\Orbell\\setup.exe");
  EXPECT_EQ(module_path(program), module_path(nullptr));
}

TEST_F(ModulesTest, GetModuleHandleExCountsPinsAndFindsByAddress) {
  HMODULE h = LoadLibraryW(install("modtest_a.dll", kSystem32).c_str());
  ASSERT_NE(h, nullptr);
  auto answer = GetProcAddress(h, "ModA_Answer");
  ASSERT_NE(answer, nullptr);
  HMODULE got = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(answer), &got));
  EXPECT_EQ(got, h);
  EXPECT_EQ(winplat::ModuleReferenceCount(h), 2);
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, u"modtest_a", &got));
  EXPECT_EQ(winplat::ModuleReferenceCount(h), 2);
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  u"modtest_a", &got));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(got, nullptr);
  EXPECT_FALSE(GetModuleHandleExW(0, u"not_loaded.dll", &got));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  // A pinned module stays whatever FreeLibrary is told.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, u"modtest_a.dll", &got));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), h);
}
