// The library as the spooler and applications load it: exactly its sixteen entries, by name at their
// ordinals, read from the export table the way the loader reads it; nothing else of it is found.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/modules_control.h>
#include <winspool.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "entry_fixture.h"

namespace uitest {
namespace {

// One row of the module's export table as its accessor "winplat_module_exports" hands it out.
struct ExportRow {
  uint32_t ordinal;
  uint32_t flags;
  const char* name;
  const void* address;
};
static_assert(sizeof(ExportRow) == 24);
using ExportTableFn = const void* (*)(size_t*);

class MODEL_SUITE(Exports) : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    path_ = std::u16string(folder) + u"\\3\\" + std::filesystem::path(UI_LIBRARY_DLL).filename().u16string();
    std::filesystem::create_directories(host(path_).parent_path());
    std::filesystem::copy_file(UI_LIBRARY_DLL, host(path_), std::filesystem::copy_options::overwrite_existing);
  }
  std::u16string path_;
};

TEST_F(MODEL_SUITE(Exports), SixteenEntriesByNameFromOrdinal254) {
  const std::map<uint32_t, std::string> expected = {
      {254, "DrvSplDeviceCaps"},
      {255, "DevQueryPrint"},
      {256, "DevQueryPrintEx"},
      {257, "DllMain"},
      {258, "DrvAdvancedDocumentProperties"},
      {259, "DrvConvertDevMode"},
      {260, "DrvDeviceCapabilities"},
      {261, "DrvDevicePropertySheets"},
      {262, "DrvDocumentEvent"},
      {263, "DrvDocumentProperties"},
      {264, "DrvDocumentPropertySheets"},
      {265, "DrvPrinterEvent"},
      {266, "DrvQueryColorProfile"},
      {267, "DrvQueryJobAttributes"},
      {268, "DrvUpgradePrinter"},
      {269, "PrinterProperties"},
  };
  HMODULE ui = LoadLibraryW(path_.c_str());
  ASSERT_NE(ui, nullptr) << GetLastError();
  auto table = reinterpret_cast<ExportTableFn>(GetProcAddress(ui, "winplat_module_exports"));
  ASSERT_NE(table, nullptr);
  size_t count = 0;
  const auto* rows = static_cast<const ExportRow*>(table(&count));
  ASSERT_NE(rows, nullptr);
  std::map<uint32_t, std::string> found;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(rows[i].flags, 0u) << rows[i].name;  // by name, neither data nor private
    found[rows[i].ordinal] = rows[i].name ? rows[i].name : "";
  }
  EXPECT_EQ(count, expected.size());
  EXPECT_EQ(found, expected);
  for (const auto& [ordinal, name] : expected) {
    FARPROC byName = GetProcAddress(ui, name.c_str());
    EXPECT_NE(byName, nullptr) << name;
    EXPECT_EQ(GetProcAddress(ui, MAKEINTRESOURCEA(ordinal)), byName) << ordinal;
  }
  // The library's own helpers are not reachable from outside.
  for (const char* inner : {"LoadOptionUiUtility", "IsMakerTcpPort", "RunPropertySheet", "GetMergedDevMode"})
    EXPECT_EQ(GetProcAddress(ui, inner), nullptr) << inner;
  EXPECT_EQ(GetProcAddress(ui, MAKEINTRESOURCEA(253)), nullptr);
  EXPECT_EQ(GetProcAddress(ui, MAKEINTRESOURCEA(270)), nullptr);
  EXPECT_TRUE(FreeLibrary(ui));
  EXPECT_EQ(winplat::ModuleReferenceCount(ui), -1);
}

// Loaded, the library answers through its exports as linked (the DEVMODE size query, an entry that only
// fails) and carries its manifest.
TEST_F(MODEL_SUITE(Exports), TheLoadedLibraryAnswersThroughItsEntries) {
  HMODULE ui = LoadLibraryW(path_.c_str());
  ASSERT_NE(ui, nullptr) << GetLastError();
  auto properties = reinterpret_cast<LONG(WINAPI*)(HWND, HANDLE, PWSTR, PDEVMODEW, PDEVMODEW, DWORD)>(
      GetProcAddress(ui, "DrvDocumentProperties"));
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties(nullptr, printer_, name_.data(), nullptr, nullptr, 0), kDevModeSize);
  auto profile = reinterpret_cast<BOOL(WINAPI*)(HANDLE, PDEVMODEW, ULONG, VOID*, ULONG*, ULONG*)>(
      GetProcAddress(ui, MAKEINTRESOURCEA(266)));
  ASSERT_NE(profile, nullptr);
  SetLastError(0);
  EXPECT_FALSE(profile(printer_, nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), 50u);
  // The manifest of the library's activation context.
  HRSRC manifest = FindResourceW(ui, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24));
  ASSERT_NE(manifest, nullptr);
  EXPECT_GT(SizeofResource(ui, manifest), 0u);
  FreeLibrary(ui);
}

}  // namespace
}  // namespace uitest
