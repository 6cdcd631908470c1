// The printer and system environment helpers: OS codes, folders, printer facts and the raw job.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <winplat/control.h>

#include "model_suite.h"
#include "driver/common/module_info.h"
#include "driver/common/os_version.h"
#include "driver/common/printer_info.h"
#include "driver/common/raw_job.h"
#include "driver/common/spool_directory.h"
#include "driver/common/tape_status.h"
#include "test_devmode.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

constexpr bool A = kModelA;

class MODEL_SUITE(OsCodeTest) : public testkit::MachineTest {};

struct OsCase {
  const char* system;
  const char* major;
  const char* minor;
  const char* platform;  // 1 the non-NT platform, 2 NT
  const char* productType;  // 1 workstation, 2 domain controller, 3 server
  int code;
};

TEST_F(MODEL_SUITE(OsCodeTest), CodesFollowTheMachinesVersion) {
  const OsCase cases[] = {
      {"Windows 98", "4", "10", "1", "1", 2},
      {"Windows Me", "4", "90", "1", "1", 2},
      {"Windows NT 3.51", "3", "51", "2", "1", 101},
      {"Windows NT 4.0", "4", "0", "2", "1", 102},
      {"Windows 2000", "5", "0", "2", "1", 103},
      {"Windows 2000 Server", "5", "0", "2", "3", 103},
      {"Windows XP", "5", "1", "2", "1", 201},
      {"Windows XP x64", "5", "2", "2", "1", 201},
      {"Windows Server 2003", "5", "2", "2", "3", 202},
      {"Windows Server 2003 domain controller", "5", "2", "2", "2", 202},
      {"Windows Vista", "6", "0", "2", "1", 203},
      {"Windows Server 2008", "6", "0", "2", "3", 204},
      {"Windows 7", "6", "1", "2", "1", 205},
      {"Windows Server 2008 R2", "6", "1", "2", "3", 206},
      {"Windows 8", "6", "2", "2", "1", 207},
      {"Windows Server 2012", "6", "2", "2", "3", 208},
      {"Windows 8.1", "6", "3", "2", "1", 209},
      {"Windows Server 2012 R2", "6", "3", "2", "3", 210},
      {"Windows 10", "10", "0", "2", "1", 209},
      {"Windows Server 2022", "10", "0", "2", "3", 210},
      {"Windows 3.1 (Win32s)", "3", "10", "0", "1", 101},
      {"version 4 on another platform", "4", "0", "0", "1", -1},
      {"version 2", "2", "0", "2", "1", -1},
  };
  for (const OsCase& c : cases) {
    winplat::SetMachineSetting("os", "MajorVersion", c.major);
    winplat::SetMachineSetting("os", "MinorVersion", c.minor);
    winplat::SetMachineSetting("os", "PlatformId", c.platform);
    winplat::SetMachineSetting("os", "ProductType", c.productType);
    EXPECT_EQ(GetOsVersionCode(), c.code) << c.system;
    int tested = c.code >= 201 ? c.code : -1;
    EXPECT_EQ(GetOsVersionCodeByTest(), tested) << c.system;
    EXPECT_EQ(IsServerEdition(), c.productType[0] != '1') << c.system;
  }
}

TEST_F(MODEL_SUITE(OsCodeTest), VersionTestsCompareMajorThenMinor) {
  winplat::SetMachineSetting("os", "MajorVersion", "6");
  winplat::SetMachineSetting("os", "MinorVersion", "1");
  EXPECT_EQ(IsAtLeastXp(), 1);
  EXPECT_EQ(IsAtLeastVista(), 1);
  EXPECT_EQ(IsAtLeast7(), 1);
  EXPECT_EQ(IsAtLeast8(), 0);
  EXPECT_EQ(IsAtLeast81(), 0);
  EXPECT_EQ(IsVersionAtLeast(5, 2), 1);
  EXPECT_EQ(IsVersionAtLeast(7, 0), 0);
}

class MODEL_SUITE(EnvironmentTest) : public drvtest::PrinterTest {
 protected:
  std::u16string DriverDirectory() {
    WCHAR dir[MAX_PATH] = {};
    DWORD needed = 0;
    EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof(dir), &needed));
    return dir;
  }
  void SetPrintersValue(const std::u16string& subkey, const std::u16string& name, const std::u16string& text) {
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
    if (!subkey.empty()) key += u"\\" + subkey;
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * 2)),
              ERROR_SUCCESS);
  }
  void DeletePrintersValue(const std::u16string& subkey, const std::u16string& name) {
    std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
    if (!subkey.empty()) key += u"\\" + subkey;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
      RegDeleteValueW(h, name.c_str());
      RegCloseKey(h);
    }
  }
};

struct SpoolDirCase {
  const char* what;
  const char16_t* printerName;
  DWORD bufferBytes;
  int result;
  std::u16string text;
  DWORD sizeOut;
};

TEST_F(MODEL_SUITE(EnvironmentTest), SpoolDirectoryFallsBackFromPrinterToSpoolerToTemp) {
  const std::u16string own = u"C:\\Spool\\Label";
  const std::u16string shared = u"C:\\Windows\\System32\\spool\\PRINTERS";
  SetPrintersValue(u"", u"DefaultSpoolDirectory", shared);
  SetPrintersValue(printerName_, u"SpoolDirectory", own);
  const DWORD ownSize = static_cast<DWORD>((own.size() + 1) * 2), sharedSize = static_cast<DWORD>((shared.size() + 1) * 2);
  const SpoolDirCase withOwn[] = {
      {"the printer's own", u"Label Printer", 520, 1, own, ownSize},
      {"the key after the server part", u"\\\\ORBELL-PC\\Label Printer", 520, 1, own, ownSize},
      {"a bare server has no printer key", u"\\\\ORBELL-PC", 520, 1, shared, sharedSize},
      {"no printer name", nullptr, 520, 1, shared, sharedSize},
      {"a printer without its own", u"Other Printer", 520, 1, shared, sharedSize},
  };
  for (const SpoolDirCase& c : withOwn) {
    WCHAR buffer[260];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    DWORD size = c.bufferBytes;
    EXPECT_EQ(GetSpoolDirectory(c.printerName, buffer, &size), c.result) << c.what;
    EXPECT_EQ(std::u16string(buffer), c.text) << c.what;
    EXPECT_EQ(size, c.sizeOut) << c.what;
  }
  // Too small for the printer's own and the spooler's: the first size found is reported, and the
  // temporary folder does not fit either.
  WCHAR small[8];
  DWORD size = sizeof(small);
  EXPECT_EQ(GetSpoolDirectory(u"Label Printer", small, &size), 0);
  EXPECT_EQ(small[0], 0);
  EXPECT_EQ(size, ownSize);

  DeletePrintersValue(printerName_, u"SpoolDirectory");
  DeletePrintersValue(u"", u"DefaultSpoolDirectory");
  WCHAR temp[MAX_PATH];
  DWORD tempChars = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(tempChars, 1u);
  ASSERT_EQ(temp[tempChars - 1], u'\\');
  WCHAR buffer[260];
  size = sizeof(buffer);
  EXPECT_EQ(GetSpoolDirectory(u"Label Printer", buffer, &size), 1);
  EXPECT_EQ(std::u16string(buffer), std::u16string(temp, tempChars - 1));
  EXPECT_EQ(size, tempChars * 2);  // counted with the backslash

  size = 0;
  SetLastError(0);
  EXPECT_EQ(GetSpoolDirectory(u"Label Printer", buffer, &size), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(GetSpoolDirectory(u"Label Printer", nullptr, &size), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetSpoolDirectory(u"Label Printer", buffer, nullptr), 0);
}

TEST_F(MODEL_SUITE(EnvironmentTest), DriverFileDirectoryNeverCutsItsSuffix) {
  std::u16string dir = DriverDirectory();
  ASSERT_FALSE(dir.empty());
  std::vector<WCHAR> exact(dir.size() + 2, u'x');  // the directory and its terminator fit, "\3" does not
  EXPECT_EQ(GetDriverFileDirectory(exact.data(), static_cast<DWORD>(exact.size() * 2)), 0);
  EXPECT_EQ(exact[0], 0);
  std::vector<WCHAR> room(dir.size() + 3, u'x');
  ASSERT_EQ(GetDriverFileDirectory(room.data(), static_cast<DWORD>(room.size() * 2)), 1);
  EXPECT_EQ(std::u16string(room.data()), dir + u"\\3");

  WCHAR path[MAX_PATH];
  ASSERT_EQ(BuildDriverFilePath(u"ORBM310.dll", 11, path, MAX_PATH), 1);
  EXPECT_EQ(std::u16string(path), dir + u"\\3\\ORBM310.dll");
  std::vector<WCHAR> tight(dir.size() + 2 + 11 + 3);  // one short of both lengths plus 4
  EXPECT_EQ(BuildDriverFilePath(u"ORBM310.dll", 11, tight.data(), static_cast<int>(tight.size())), 0);
  EXPECT_EQ(tight[0], 0);
}

TEST_F(MODEL_SUITE(EnvironmentTest), PrinterInfoItems) {
  std::u16string dir = DriverDirectory();
  struct Item {
    int code;
    int result;
    std::u16string text;
  } items[] = {
      {kItemDriverName, 1, kDriver},
      {kItemDriverName2, 1, kDriver},
      {kItemPrintProcessor, 1, u"winprint"},
      {kItemPortName, 1, u"LPT1:"},
      {kItemPrinterName, 1, u"Label Printer"},
      {kItemDriverDirectory, 1, dir},
      {kItemDriverFileFolder, 1, dir + u"\\3"},
      {kItemDriverFileFolder2, 1, dir + u"\\3"},
      {kItemDriverFileFolderUi, 1, dir + u"\\3"},
      {5, 0, u""},
      {kItemDevMode, 0, u""},  // the printer has none yet
  };
  for (const Item& item : items) {
    WCHAR buffer[MAX_PATH];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    EXPECT_EQ(GetPrinterInfoItem(printer_, buffer, sizeof(buffer), item.code), item.result) << item.code;
    EXPECT_EQ(std::u16string(buffer), item.text) << item.code;
  }
  // At most size / 2 - 1 characters: the text is always terminated.
  WCHAR cut[4];
  ASSERT_EQ(GetPrinterInfoItem(printer_, cut, 8, kItemPrinterName), 1);
  EXPECT_EQ(std::u16string(cut), u"Lab");
  // The second form answers its own codes only.
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetPrinterInfoItemBasic(printer_, buffer, sizeof(buffer), kItemPortName), 1);
  EXPECT_EQ(GetPrinterInfoItemBasic(printer_, buffer, sizeof(buffer), kItemDriverFileFolder), 0);
  EXPECT_EQ(GetPrinterInfoItemBasic(printer_, buffer, sizeof(buffer), kItemLevel5Attributes), 0);

  DWORD attributes = 0, level4 = 0, level5 = 0;
  ASSERT_EQ(GetPrinterInfoItem(printer_, &attributes, 4, kItemAttributes), 1);
  EXPECT_EQ(GetPrinterInfoItem(printer_, &attributes, 3, kItemAttributes), 0);
  ASSERT_EQ(GetPrinterAttributeItem(printer_, &level4, 4, kItemLevel4Attributes), 1);
  ASSERT_EQ(GetPrinterAttributeItem(printer_, &level5, 4, kItemLevel5Attributes), 1);
  DWORD scratch = 7;
  EXPECT_EQ(GetPrinterAttributeItem(printer_, &scratch, 3, kItemLevel5Attributes), 0);
  EXPECT_EQ(GetPrinterAttributeItem(printer_, &scratch, 4, kItemAttributes), 0);
  EXPECT_EQ(scratch, 0u);  // cleared first
  EXPECT_EQ(level4, level5);
  EXPECT_NE(level5 & PRINTER_ATTRIBUTE_LOCAL, 0u);
  EXPECT_EQ(TestPrinterAttributes(printer_, 0), level5);
  EXPECT_EQ(TestPrinterAttributes(printer_, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_RAW_ONLY), 1u);
  EXPECT_EQ(TestPrinterAttributes(printer_, PRINTER_ATTRIBUTE_RAW_ONLY), 0u);

  auto dm = drvtest::Defaults(printerName_.c_str());
  StoreDevMode(printer_, &dm->dm);
  std::vector<uint8_t> copy(sizeof(PRIVATE_DEVMODE) + 16, 0xCC);
  ASSERT_EQ(GetPrinterInfoItem(printer_, copy.data(), static_cast<DWORD>(copy.size()), kItemDevMode), 1);
  EXPECT_EQ(std::memcmp(copy.data(), &dm->dm, sizeof(PRIVATE_DEVMODE)), 0);
  EXPECT_EQ(copy[sizeof(PRIVATE_DEVMODE)], 0);  // the rest of the buffer cleared
  std::vector<uint8_t> shortCopy(100, 0xCC);
  ASSERT_EQ(GetPrinterInfoItem(printer_, shortCopy.data(), 100, kItemDevMode), 1);
  EXPECT_EQ(std::memcmp(shortCopy.data(), &dm->dm, 100), 0);

  PRINTER_INFO_2W* info = AllocPrinterInfo2(printer_);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(std::u16string(info->pPortName), u"LPT1:");
  GlobalFree(info);
  EXPECT_EQ(AllocPrinterInfo2(nullptr), nullptr);
  EXPECT_EQ(GetPrinterInfoItem(nullptr, buffer, sizeof(buffer), kItemPortName), 0);
}

TEST_F(MODEL_SUITE(EnvironmentTest), PrinterDataHelpers) {
  const BYTE data[3] = {1, 2, 3};
  ASSERT_EQ(WritePrinterData(printer_, u"Blob", data, 3), 1);
  BYTE read[8];
  DWORD size = 0;
  ASSERT_EQ(ReadPrinterData(printer_, u"Blob", read, sizeof(read), &size), 1);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(ReadPrinterData(printer_, u"Blob", read, 2, &size), 0);
  EXPECT_EQ(size, 3u);  // the size it has
  EXPECT_EQ(ReadPrinterData(printer_, u"Missing", read, sizeof(read), &size), 0);
  ASSERT_EQ(WriteUserModeDriverValue(printer_, u"ORBM310"), 1);
  DWORD type = 0;
  bool found = false;
  std::vector<uint8_t> text = PrinterData(printer_, u"SPLUserModePrinterDriver", &type, &found);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(text.size(), 14u);  // 7 characters, no terminator
}

TEST_F(MODEL_SUITE(EnvironmentTest), OptionRecordNeedsAQualifyingPrinter) {
  const DWORD record[4] = {1, 0xA1, 2, 9};
  SetPrinterBinary(printer_, u"OptionRecord", std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(record),
                                                                 reinterpret_cast<const uint8_t*>(record) + 16));
  EXPECT_EQ(TestOptionRecord(printer_, u"WinPrint", u"OptionRecord"), 1);
  EXPECT_EQ(TestOptionRecord(printer_, nullptr, u"OptionRecord"), 1);
  EXPECT_EQ(TestOptionRecord(printer_, u"other", u"OptionRecord"), 0);
  EXPECT_EQ(TestOptionRecord(printer_, nullptr, u"Missing"), 0);
  INT32 out[36];
  ASSERT_EQ(ReadOptionRecord(printer_, u"winprint", u"OptionRecord", out), 1);
  EXPECT_EQ(std::vector<INT32>(out, out + 4), (std::vector<INT32>{1, 6, 8, 0}));
  EXPECT_EQ(out[32], 3);
  EXPECT_EQ(out[33], 2);
  EXPECT_EQ(out[34], 1);
  EXPECT_EQ(out[35], 9);
  // A printer on the FILE: port fails the test form and passes the read form.
  HANDLE file = AddPrinter(u"File Label", u"FILE:");
  SetPrinterBinary(file, u"OptionRecord", std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(record),
                                                             reinterpret_cast<const uint8_t*>(record) + 16));
  EXPECT_EQ(TestOptionRecord(file, nullptr, u"OptionRecord"), 0);
  EXPECT_EQ(ReadOptionRecord(file, nullptr, u"OptionRecord", out), 1);
  const DWORD off[4] = {0, 0xA1, 2, 9};
  SetPrinterBinary(printer_, u"OptionRecord", std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(off),
                                                                 reinterpret_cast<const uint8_t*>(off) + 16));
  EXPECT_EQ(ReadOptionRecord(printer_, nullptr, u"OptionRecord", out), 0);
  EXPECT_EQ(out[33], 0);
}

TEST_F(MODEL_SUITE(EnvironmentTest), OpenKindsChooseTheAccess) {
  struct Kind {
    int kind;
    int opens;
    bool administers;
  } kinds[] = {{1, 1, A}, {2, 1, false}, {3, 1, false}, {4, 1, A}, {0, 0, false}, {5, 0, false}};
  for (const Kind& k : kinds) {
    HANDLE h = reinterpret_cast<HANDLE>(1);
    EXPECT_EQ(OpenPrinterByKind(printerName_.c_str(), k.kind, &h), k.opens) << k.kind;
    if (!k.opens) {
      EXPECT_EQ(h, nullptr);
      continue;
    }
    DWORD one = 1;
    DWORD rc = SetPrinterDataW(h, const_cast<LPWSTR>(u"Probe"), REG_DWORD, reinterpret_cast<LPBYTE>(&one), 4);
    EXPECT_EQ(rc == ERROR_SUCCESS, k.administers) << k.kind;
    EXPECT_EQ(ClosePrinterHandle(h), 1);
  }
  HANDLE h = nullptr;
  EXPECT_EQ(OpenPrinterByKind(u"No Such Printer", 2, &h), 0);
  EXPECT_EQ(h, nullptr);
}

TEST_F(MODEL_SUITE(EnvironmentTest), RawJobStoresTheBytesAndEndsTheDocument) {
  const uint8_t data[] = {0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D, 0x00, 0xFF};
  DWORD written = 99;
  ASSERT_EQ(SendRawJob(printerName_.c_str(), u"Wake", data, sizeof(data), &written), 1);
  EXPECT_EQ(written, sizeof(data));
  auto jobs = testkit::list_jobs(printerName_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, u"Wake");
  EXPECT_EQ(jobs[0].datatype, u"RAW");
  EXPECT_EQ(jobs[0].status & JOB_STATUS_SPOOLING, 0u);
  EXPECT_TRUE(testkit::BytesEqual(std::vector<uint8_t>(data, data + sizeof(data)), testkit::job_bytes(jobs[0].id)));

  written = 99;
  EXPECT_EQ(SendRawJob(u"No Such Printer", u"Wake", data, sizeof(data), &written), 0);
  EXPECT_EQ(written, 0u);

  // A failed write still ends the document.
  winplat::FailNext("WritePrinter", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(SendRawJob(printerName_.c_str(), u"Fails", data, sizeof(data), &written), 0);
  EXPECT_EQ(written, 0u);
  jobs = testkit::list_jobs(printerName_);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].status & JOB_STATUS_SPOOLING, 0u);
}

TEST_F(MODEL_SUITE(EnvironmentTest), JobDocumentName) {
  WCHAR name[] = u"Label job";
  DOC_INFO_1W doc{name, nullptr, nullptr};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  WCHAR out[260];
  ASSERT_EQ(GetJobDocumentName(printer_, job, out, 260), 1);
  EXPECT_EQ(std::u16string(out), u"Label job");
  ASSERT_EQ(GetJobDocumentName(printer_, job, out, 6), 1);
  EXPECT_EQ(std::u16string(out), u"Label");
  EXPECT_EQ(GetJobDocumentName(printer_, job + 100, out, 260), 0);
  EXPECT_EQ(out[0], 0);
  EndDocPrinter(printer_);
}

TEST_F(MODEL_SUITE(EnvironmentTest), ModuleFileNameParts) {
  WCHAR full[MAX_PATH], name[MAX_PATH], stem[MAX_PATH];
  int n = GetModuleFileNamePart(full, MAX_PATH, 0);
  ASSERT_GT(n, 0);
  ASSERT_GT(GetModuleFileNamePart(name, MAX_PATH, kModuleNameOnly), 0);
  std::u16string path(full), file(name);
  EXPECT_TRUE(path.ends_with(file));
  EXPECT_EQ(file.find(u'\\'), std::u16string::npos);
  GetModuleFileNamePart(stem, MAX_PATH, kModuleNameOnly | kModuleNameNoExtension);
  EXPECT_EQ(std::u16string(stem), file.substr(0, file.find(u'.')));
  WCHAR tiny[4];
  EXPECT_EQ(GetModuleFileNamePart(tiny, 4, 0), 3);  // cut and terminated
}

TEST(MODEL_SUITE(TapeRemaining), ReadsTheRemainingTapeValues) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, uint8_t>> bytes;
    int result;
  } cases[] = {
      {"no remaining values", {{34, 1}}, 0},
      {"total length", {{33, 1}, {37, 1}}, 1},
      {"total in the second unit", {{33, 1}, {38, 0x80}}, 1},
      {"zero totals", {{33, 1}, {42, 5}}, 0},
      {"cartridge total", {{33, 1}, {4, 0x97}, {47, 1}}, 1},
      {"cartridge without its total", {{33, 1}, {4, 0x97}, {37, 1}}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block(kTapeWidthBlockSize, 0);
    for (auto [offset, value] : c.bytes) block[static_cast<size_t>(offset)] = value;
    EXPECT_EQ(HasTapeRemaining(block.data(), static_cast<int>(block.size())), A ? c.result : 0) << c.what;
  }
  EXPECT_EQ(HasTapeRemaining(nullptr, 80), 0);
}

}  // namespace

namespace {

class MODEL_SUITE(ClusterTest) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(ClusterTest), WithoutTheClusterLibraryNothingIsFound) {
  WCHAR buffer[MAX_PATH];
  DWORD size = sizeof(buffer);
  buffer[0] = u'x';
  EXPECT_EQ(GetClusterSpoolDirectory(u"\\\\cluster\\Label", buffer, &size), 0);
  EXPECT_EQ(buffer[0], 0);
  SetLastError(0);
  size = sizeof(buffer);
  EXPECT_EQ(GetClusterSpoolDirectory(u"Label", buffer, &size), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(GetClusterSpoolDirectory(u"\\\\cluster\\Label", nullptr, &size), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
