// GetPrinterW levels 3 and 6-9 and GetJobW sizes: the size each level needs, worked out from the records
// and what the printer holds, around that size.
#include <sddl.h>

#include <cstring>

#include "spool_fixture.h"

using namespace spooltest;

namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

class PrinterLevelsTest : public SpoolTest {
 protected:
  // Stores a bare DEVMODEW (220 bytes, no private part) as the printer's global default.
  void store_devmode(HANDLE h) {
    auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
    ASSERT_FALSE(buf.empty());
    DEVMODEW dm{};
    std::u16string device = kPrinter;
    std::memcpy(dm.dmDeviceName, device.c_str(), (device.size() + 1) * 2);
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmSpecVersion = 0x0401;
    reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode = &dm;
    ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0)) << GetLastError();
  }
};

// At needed - 1 the call fails and tells the size again; at needed and needed + 1 it succeeds and
// leaves the last error alone.
template <class Call>
std::vector<BYTE> around_needed(DWORD expected, Call call) {
  DWORD needed = 0;
  SetLastError(kSentinel);
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, expected);
  if (needed != expected || needed == 0) return {};
  std::vector<BYTE> buf(needed + 1);
  DWORD again = 0;
  SetLastError(kSentinel);
  EXPECT_FALSE(call(buf.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  for (DWORD size : {needed + 1, needed}) {
    again = 0;
    SetLastError(kSentinel);
    EXPECT_TRUE(call(buf.data(), size, &again)) << size;
    EXPECT_EQ(GetLastError(), kSentinel);
    EXPECT_EQ(again, needed);
  }
  buf.resize(needed);
  return buf;
}

TEST_F(PrinterLevelsTest, EachLevelNeedsItsRecordAndWhatItPointsTo) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  store_devmode(h);
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  struct Case {
    DWORD level;
    DWORD needed;
  } cases[] = {
      // the record (8) and the default descriptor: a 20-byte header, owner S-1-5-32-544 (16), group
      // S-1-5-18 (12), a DACL of 8 + two allow entries (8 + 16, 8 + 12)
      {3, 8 + 20 + 16 + 12 + 8 + 24 + 20},
      {6, 4},
      {7, 16},       // not published: no GUID text
      {8, 8 + 220},  // the stored DEVMODEW right behind the record
      {9, 8},        // this user has no DEVMODE of his own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    auto buf = around_needed(c.needed, [&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, c.level, p, cb, n); });
    if (buf.empty()) continue;
    switch (c.level) {
      case 3: {
        auto* sd = static_cast<BYTE*>(reinterpret_cast<PRINTER_INFO_3*>(buf.data())->pSecurityDescriptor);
        ASSERT_TRUE(inside(buf, sd));
        DWORD owner = 0;
        std::memcpy(&owner, sd + 4, 4);  // self-relative: offset of the owner SID
        LPWSTR text = nullptr;
        ASSERT_TRUE(ConvertSidToStringSidW(sd + owner, &text));
        EXPECT_EQ(std::u16string(text), u"S-1-5-32-544");
        LocalFree(text);
        break;
      }
      case 6:
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_6*>(buf.data())->dwStatus, DWORD(PRINTER_STATUS_PAUSED));
        break;
      case 7:
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(buf.data())->pszObjectGUID, nullptr);
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_7W*>(buf.data())->dwAction, DWORD(DSPRINT_UNPUBLISH));
        break;
      case 8: {
        auto* dm = reinterpret_cast<PRINTER_INFO_8W*>(buf.data())->pDevMode;
        ASSERT_TRUE(inside(buf, dm));
        EXPECT_EQ(std::u16string(dm->dmDeviceName), kPrinter);
        break;
      }
      case 9:
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_9W*>(buf.data())->pDevMode, nullptr);
        break;
    }
  }
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(GetPrinterW(h, 10, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL)) << "listings have no level 3";
}

TEST_F(PrinterLevelsTest, TheOlderLevelsAroundTheirNeededSize) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr);
  for (DWORD level : {1u, 2u, 4u, 5u}) {
    SCOPED_TRACE(level);
    DWORD needed = 0;
    GetPrinterW(h, level, nullptr, 0, &needed);
    around_needed(needed, [&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, level, p, cb, n); });
  }
}

// JOB_INFO_1: the 96-byte record, then printer, machine, user, document and datatype with their
// terminators; no status text.
TEST_F(PrinterLevelsTest, JobLevelOneNeedsItsRecordAndItsFiveTexts) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr);
  std::u16string doc = u"Size check", datatype = u"RAW";
  DOC_INFO_1W d{doc.data(), nullptr, datatype.data()};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&d));
  ASSERT_NE(job, 0u) << GetLastError();
  ASSERT_TRUE(EndDocPrinter(h));
  WCHAR computer[64] = {}, user[64] = {};
  DWORD computer_len = 64, user_len = 64;
  ASSERT_TRUE(GetComputerNameW(computer, &computer_len));
  ASSERT_TRUE(GetUserNameW(user, &user_len));
  size_t chars = (std::u16string_view(kPrinter).size() + 1) + (2 + std::u16string_view(computer).size() + 1) +
                 (std::u16string_view(user).size() + 1) + (doc.size() + 1) + (datatype.size() + 1);
  auto buf =
      around_needed(DWORD(96 + 2 * chars), [&](BYTE* p, DWORD cb, DWORD* n) { return GetJobW(h, job, 1, p, cb, n); });
  ASSERT_FALSE(buf.empty());
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buf.data());
  EXPECT_EQ(std::u16string(info->pMachineName), u"\\\\" + std::u16string(computer));
  EXPECT_EQ(info->pStatus, nullptr);

  DWORD needed = 0;
  GetJobW(h, job, 2, nullptr, 0, &needed);
  around_needed(needed, [&](BYTE* p, DWORD cb, DWORD* n) { return GetJobW(h, job, 2, p, cb, n); });
}

}  // namespace
