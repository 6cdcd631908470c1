// Printer drivers per environment: the driver directory, adding (with the files copied into "\3"),
// reading back as full paths, and deleting.
#include <filesystem>
#include <fstream>

#include "spool_fixture.h"

using namespace spooltest;

namespace {

class DriverTest : public SpoolTest {
 protected:
  std::u16string driver_directory(const char16_t* env) {
    std::u16string e = env ? env : u"";
    auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) {
      return GetPrinterDriverDirectoryW(nullptr, env ? e.data() : nullptr, 1, p, cb, n);
    });
    return buf.empty() ? u"" : std::u16string(reinterpret_cast<WCHAR*>(buf.data()));
  }
};

TEST_F(DriverTest, DriverDirectoryPerEnvironment) {
  struct {
    const char16_t* env;
    const char16_t* dir;
  } const cases[] = {
      {nullptr, u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64"},  // the machine's own: [os] Processor=ARM64
      {u"Windows ARM64", u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64"},
      {u"Windows x64", u"C:\\Windows\\system32\\spool\\DRIVERS\\x64"},
      {u"windows nt x86", u"C:\\Windows\\system32\\spool\\DRIVERS\\W32X86"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.env ? c.env : u"(null)"));
    EXPECT_EQ(driver_directory(c.env), c.dir);
    EXPECT_TRUE(std::filesystem::is_directory(on_disk(c.dir)));
  }
  std::u16string bad = u"Windows 4.0 Alpha";
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, bad.data(), 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
  // The exact size fits; one byte short does not.
  std::u16string dir = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64";
  std::vector<BYTE> buf((dir.size() + 1) * 2);
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buf.data(), DWORD(buf.size() - 1), &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, buf.size());
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buf.data(), DWORD(buf.size()), &needed));
  std::vector<BYTE> larger(buf.size() + 1, 0xCC);
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, larger.data(), DWORD(larger.size()), &needed));
  EXPECT_EQ(needed, buf.size());
  EXPECT_EQ(larger.back(), 0xCC);
}

TEST_F(DriverTest, PrinterDriverLevel3GivesFullPathsInTheVersion3Folder) {
  HANDLE h = open();
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, p, cb, n); });
  ASSERT_FALSE(buf.empty());
  auto* d = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  const std::u16string three = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\";
  EXPECT_EQ(d->cVersion, 3u);
  EXPECT_EQ(std::u16string(d->pName), kDriver);
  EXPECT_EQ(std::u16string(d->pEnvironment), u"Windows ARM64");
  EXPECT_EQ(std::u16string(d->pDriverPath), three + u"TESTLBL.DLL");
  EXPECT_EQ(std::u16string(d->pConfigFile), three + u"TESTLBLUI.DLL");
  EXPECT_EQ(std::u16string(d->pDataFile), three + u"TESTLBL.GPD");
  EXPECT_TRUE(inside(buf, d->pDriverPath));
  // AddPrinterDriver moved the files from the driver directory into "\3".
  EXPECT_TRUE(std::filesystem::is_regular_file(on_disk(d->pDriverPath)));

  std::u16string x64 = u"Windows x64";
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(h, x64.data(), 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(DriverTest, PrinterDriverLevel3NamesTheHelpAndDependentFilesAroundItsNeededSize) {
  auto folder = winplat::SpoolDriverFolder();
  for (const char* f : {"HLPDRV.DLL", "HLPDRVUI.DLL", "HLPDRV.GPD", "HLPDRV.HLP", "HLPLM.DLL", "HLPRES.DLL"})
    std::ofstream(folder / f) << f;
  std::u16string name = u"Help Driver", drv = u"HLPDRV.DLL", ui = u"HLPDRVUI.DLL", data = u"HLPDRV.GPD",
                 help = u"HLPDRV.HLP";
  std::u16string dependent(u"HLPLM.DLL\0HLPRES.DLL\0", 21);
  DRIVER_INFO_3W info{3, name.data(), nullptr, drv.data(), data.data(), ui.data(), help.data(), dependent.data(),
                      nullptr, nullptr};
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), 0)) << GetLastError();
  ASSERT_TRUE(winplat::InstallPrinter(u"Help Printer", name, u"FILE:"));
  HANDLE h = open(u"Help Printer");
  ASSERT_NE(h, nullptr);

  auto buf = calls_around_needed([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, p, cb, n); });
  ASSERT_FALSE(buf.empty());
  auto* d = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  const std::u16string three = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\";
  EXPECT_EQ(std::u16string(d->pConfigFile), three + u"HLPDRVUI.DLL");
  EXPECT_EQ(std::u16string(d->pDataFile), three + u"HLPDRV.GPD");
  EXPECT_EQ(std::u16string(d->pHelpFile), three + u"HLPDRV.HLP");
  std::u16string first = d->pDependentFiles;
  EXPECT_EQ(first, three + u"HLPLM.DLL");
  EXPECT_EQ(std::u16string(d->pDependentFiles + first.size() + 1), three + u"HLPRES.DLL");
  EXPECT_TRUE(inside(buf, d->pHelpFile));
  EXPECT_TRUE(inside(buf, d->pDependentFiles));
}

TEST_F(DriverTest, AddPrinterDriverCopiesFilesFromTheirPathsOrFailsWhenMissing) {
  auto staging = host(u"C:\\Temp\\Setup");
  std::filesystem::create_directories(staging);
  for (const char* f : {"ORBM310.DLL", "ORBM310UI.DLL", "ORBM310.GPD", "ORBM310.HLP", "ORBLM.DLL"})
    std::ofstream(staging / f) << f;
  std::u16string name = u"Orbell Label Driver", env = u"Windows x64";
  std::u16string drv = u"C:\\Temp\\Setup\\ORBM310.DLL", ui = u"C:\\Temp\\Setup\\ORBM310UI.DLL",
                 data = u"C:\\Temp\\Setup\\ORBM310.GPD", help = u"C:\\Temp\\Setup\\ORBM310.HLP";
  std::u16string dependent = u"C:\\Temp\\Setup\\ORBLM.DLL";
  dependent.push_back(u'\0');  // the list's terminating empty string
  DRIVER_INFO_3W info{3, name.data(), env.data(), drv.data(), data.data(), ui.data(), help.data(), dependent.data(),
                      nullptr, nullptr};

  // Without a copy flag the files must already be in the driver directory.
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES)) << GetLastError();
  for (const char16_t* f : {u"ORBM310.DLL", u"ORBM310UI.DLL", u"ORBM310.GPD", u"ORBM310.HLP", u"ORBLM.DLL"})
    EXPECT_TRUE(std::filesystem::is_regular_file(on_disk(u"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\" + std::u16string(f))));

  DWORD needed = 0, returned = 0;
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) {
    return EnumPrinterDriversW(nullptr, env.data(), 3, p, cb, n, &returned);
  });
  ASSERT_EQ(returned, 1u);
  auto* d = reinterpret_cast<DRIVER_INFO_3W*>(buf.data());
  EXPECT_EQ(std::u16string(d->pHelpFile), u"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\ORBM310.HLP");
  EXPECT_EQ(std::u16string(d->pDependentFiles), u"C:\\Windows\\system32\\spool\\DRIVERS\\x64\\3\\ORBLM.DLL");
  EXPECT_EQ(d->pDependentFiles[std::u16string(d->pDependentFiles).size() + 1], u'\0');  // double-NUL end
  EXPECT_FALSE(EnumPrinterDriversW(nullptr, env.data(), 4, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));

  std::u16string bad_env = u"Windows IA64";
  info.pEnvironment = bad_env.data();
  EXPECT_FALSE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_ALL_FILES));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ENVIRONMENT));
}

TEST_F(DriverTest, DeletingADriverInUseFailsUntilItsPrintersAreGone) {
  std::u16string name = kDriver;
  EXPECT_FALSE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_UNUSED_FILES, 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DRIVER_IN_USE));
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_TRUE(DeletePrinter(h));
  auto file = on_disk(u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\TESTLBL.DLL");
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_TRUE(DeletePrinterDriverExW(nullptr, nullptr, name.data(), DPD_DELETE_UNUSED_FILES, 0)) << GetLastError();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, name.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PRINTER_DRIVER));
}

TEST_F(DriverTest, DriverChangesNeedAnAdministrator) {
  become_user("Guest");
  std::u16string name = kDriver;
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, name.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  DRIVER_INFO_2W info{3, name.data(), nullptr, nullptr, nullptr, nullptr};
  EXPECT_FALSE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

}  // namespace
