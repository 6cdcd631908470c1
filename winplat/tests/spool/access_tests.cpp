// OpenPrinterW: names, PRINTER_DEFAULTS access and datatype checks, and the handles' life.
#include "spool_fixture.h"

using namespace spooltest;
using testkit::u16;

namespace {

class AccessTest : public SpoolTest {};

struct AccessCase {
  const char* user;  // machine.ini account: "User" is an administrator, "Guest" is not
  ACCESS_MASK desired;
  bool opens;
};
constexpr AccessCase kAccess[] = {
    {"User", PRINTER_ALL_ACCESS, true},
    {"User", PRINTER_ACCESS_ADMINISTER, true},
    {"Guest", PRINTER_ALL_ACCESS, false},
    {"Guest", PRINTER_ACCESS_ADMINISTER, false},
    {"Guest", GENERIC_ALL, false},
    {"Guest", PRINTER_ACCESS_USE, true},
    {"Guest", GENERIC_READ, true},
    {"Guest", 0, true},  // the default access
};

TEST_F(AccessTest, AdministerRightsNeedAnAdministrator) {
  for (const auto& c : kAccess) {
    SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.desired));
    become_user(c.user);
    std::u16string name = kPrinter;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.desired};
    HANDLE h = reinterpret_cast<HANDLE>(0x1);
    SetLastError(0);
    BOOL ok = OpenPrinterW(name.data(), &h, &defaults);
    EXPECT_EQ(ok, c.opens ? TRUE : FALSE);
    if (ok) {
      EXPECT_NE(h, nullptr);
      EXPECT_TRUE(ClosePrinter(h));
    } else {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
      EXPECT_EQ(h, nullptr);
    }
  }
}

TEST_F(AccessTest, NoDefaultsOpensForUseEvenForAnOrdinaryUser) {
  become_user("Guest");
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
  // Use rights: a document may start, the printer may not be changed.
  DOC_INFO_1W doc{nullptr, nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  EXPECT_NE(job, 0u);
  EXPECT_TRUE(EndDocPrinter(h));
  EXPECT_FALSE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(ClosePrinter(h));
}

struct NameCase {
  std::u16string name;
  DWORD error;  // 0: opens
};

TEST_F(AccessTest, PrinterAndServerNames) {
  std::u16string server = u"\\\\" + u16(winplat::MachineSetting("machine", "ComputerName"));
  const NameCase cases[] = {
      {kPrinter, 0},
      {u"label printer", 0},  // names compare without case
      {server + u"\\" + kPrinter, 0},
      {server, 0},  // the print server itself
      {u"No Such Printer", ERROR_INVALID_PRINTER_NAME},
      {u"\\\\OTHER-PC\\Label Printer", ERROR_INVALID_PRINTER_NAME},
      {std::u16string(kPrinter) + u",Job 4711", ERROR_INVALID_PRINTER_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.name));
    std::u16string name = c.name;
    HANDLE h = nullptr;
    BOOL ok = OpenPrinterW(name.data(), &h, nullptr);
    EXPECT_EQ(ok, c.error ? FALSE : TRUE);
    if (ok) EXPECT_TRUE(ClosePrinter(h));
    else EXPECT_EQ(GetLastError(), c.error);
  }
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterW(nullptr, &h, nullptr));
  EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(AccessTest, DatatypeOfTheDefaultsIsChecked) {
  struct {
    const char16_t* datatype;
    DWORD error;
  } const cases[] = {{u"RAW", 0}, {u"NT EMF 1.008", 0}, {u"raw", 0}, {u"PostScript", ERROR_INVALID_DATATYPE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.datatype));
    std::u16string name = kPrinter, datatype = c.datatype;
    PRINTER_DEFAULTSW defaults{datatype.data(), nullptr, PRINTER_ACCESS_USE};
    HANDLE h = nullptr;
    BOOL ok = OpenPrinterW(name.data(), &h, &defaults);
    EXPECT_EQ(ok, c.error ? FALSE : TRUE);
    if (ok) EXPECT_TRUE(ClosePrinter(h));
    else EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(AccessTest, ClosedAndForeignHandlesAreInvalid) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr);
  forget(h);
  EXPECT_TRUE(ClosePrinter(h));
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ClosePrinter(nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(AccessTest, AnsiFormsConvertNamesAndTexts) {
  HANDLE h = nullptr;
  char name[] = "Label Printer";
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterA(name, &h, &defaults)) << GetLastError();
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), needed, &needed));
  auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
  EXPECT_STREQ(info->pPrinterName, "Label Printer");
  EXPECT_STREQ(info->pPortName, "FILE:");
  EXPECT_STREQ(info->pDriverName, "Test Label Driver");
  EXPECT_TRUE(inside(buf, info->pDriverName));
  EXPECT_TRUE(ClosePrinter(h));
}

}  // namespace
