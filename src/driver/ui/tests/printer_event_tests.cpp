// The printer events: what each answers, and the per-printer values an installed printer receives.
#include <gtest/gtest.h>
#include <windows.h>
#include <winddiui.h>
#include <winplat/control.h>
#include <winplat/devices_control.h>
#include <winplat/spool_control.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "device_tree_fixture.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

// Placed in the last error before a call; finding it again afterwards shows that the call did not
// set an error.
constexpr DWORD kSentinel = 0xDEADBEEF;

struct Value {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

// SetUp creates the test printer and opens it with full access, Initialise sends it the initialise
// event, and Data reads the resulting values through the test's own handle. Each test also
// compares the number of live device lists with the one taken in SetUp, so a list the event leaves
// open fails the test.
class MODEL_SUITE(PrinterEvent) : public uitest::DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    testkit::create_test_printer(name_, u"ORBELL Test Driver", u"LPT1:");
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, &full));
    // Taken before any event is sent, so lists that already exist are not blamed on the event.
    lists_ = winplat::LiveDeviceInfoLists();
  }
  void TearDown() override {
    winplat::ClearFaults();
    EXPECT_EQ(winplat::LiveDeviceInfoLists(), lists_) << "the device list was not destroyed";
    ClosePrinter(printer_);
    DeviceTreeTest::TearDown();
  }
  BOOL Initialise(std::u16string name = {}) {
    // An empty name stands for the fixture's printer. The name is taken by value because the entry
    // wants a pointer to writable characters.
    if (name.empty()) name = name_;
    return DrvPrinterEvent(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
  }
  // Asks for the size first and then reads the data. An empty result covers a value that does not
  // exist as well as any other read error.
  std::optional<Value> Data(const char16_t* value) {
    Value v;
    DWORD needed = 0;
    DWORD e = GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &v.type, nullptr, 0, &needed);
    // With no buffer, a value that has data answers ERROR_MORE_DATA, while ERROR_SUCCESS is
    // accepted for a value of zero bytes.
    if (e != ERROR_MORE_DATA && e != ERROR_SUCCESS) return std::nullopt;
    v.bytes.resize(needed);
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &v.type, v.bytes.data(), needed, &needed) != ERROR_SUCCESS)
      return std::nullopt;
    return v;
  }
  void Set(const char16_t* value, DWORD type, std::vector<BYTE> bytes) {
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(value), type, bytes.data(), static_cast<DWORD>(bytes.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  // Copies two bytes per character and adds no terminator, so the text has to bring its own zeros,
  // both of them for a multi-string.
  static std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
    std::vector<BYTE> out(text.size() * 2);
    std::memcpy(out.data(), text.data(), out.size());
    return out;
  }

  std::u16string name_ = u"Label Printer";
  HANDLE printer_ = nullptr;
  size_t lists_ = 0;
};

// Event 3, PRINTER_EVENT_INITIALIZE, is not in the table because the tests below cover it. Event 8
// is refused without touching the last error, unlike 0, 9 and -1, which set
// ERROR_INVALID_PARAMETER.
TEST_F(MODEL_SUITE(PrinterEvent), EventTable) {
  struct Case {
    INT event;
    BOOL result;
    DWORD error;  // kSentinel: left alone
  } cases[] = {
      {0, FALSE, ERROR_INVALID_PARAMETER}, {1, TRUE, kSentinel},  {2, TRUE, kSentinel},
      {4, TRUE, kSentinel},                {5, TRUE, kSentinel},  {6, TRUE, kSentinel},
      {7, TRUE, kSentinel},                {8, FALSE, kSentinel}, {9, FALSE, ERROR_INVALID_PARAMETER},
      {-1, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    SetLastError(kSentinel);
    EXPECT_EQ(DrvPrinterEvent(name_.data(), c.event, 0, 0), c.result);
    // Only refusals have their last error compared, since it carries no meaning after a success.
    if (c.result == FALSE) {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  // None of them touches the printer.
  for (const char16_t* value : {u"InstallTime", u"Private DevMode", u"HardwareSerialID"})
    EXPECT_FALSE(Data(value));
}

TEST_F(MODEL_SUITE(PrinterEvent), InstallTimeIsWrittenOnce) {
  // A stored value stays.
  std::vector<BYTE> stored(16, 0x5A);
  Set(u"InstallTime", REG_BINARY, stored);
  ASSERT_TRUE(Initialise());
  EXPECT_EQ(Data(u"InstallTime")->bytes, stored);

  // A local printer gets 16 zero bytes.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"InstallTime")), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(Initialise());
  std::optional<Value> local = Data(u"InstallTime");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->type, static_cast<DWORD>(REG_BINARY));
  // Sixteen bytes is the size of a SYSTEMTIME, so a local printer holds an all-zero time in the
  // same format.
  EXPECT_EQ(local->bytes, std::vector<BYTE>(16, 0));

  // A printer named with its server gets the current UTC time.
  ASSERT_EQ(DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"InstallTime")), static_cast<DWORD>(ERROR_SUCCESS));
  // The server in the name is this very computer. The event therefore reaches the same printer,
  // and its value can be read through printer_.
  WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD chars = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &chars));
  SYSTEMTIME before, after;
  FILETIME b, a, t;
  // The event is bracketed by two clock readings, and the stored time must lie between them, ends
  // included, because all three may fall in the same millisecond.
  GetSystemTime(&before);
  ASSERT_TRUE(Initialise(u"\\\\" + std::u16string(computer) + u"\\" + name_));
  GetSystemTime(&after);
  std::optional<Value> remote = Data(u"InstallTime");
  ASSERT_TRUE(remote);
  ASSERT_EQ(remote->bytes.size(), 16u);
  SYSTEMTIME written;
  std::memcpy(&written, remote->bytes.data(), 16);
  // SYSTEMTIME fields cannot be compared directly, so all three times become FILETIMEs. A
  // successful conversion also shows that the stored bytes form a valid date.
  ASSERT_TRUE(SystemTimeToFileTime(&before, &b) && SystemTimeToFileTime(&after, &a) &&
              SystemTimeToFileTime(&written, &t));
  EXPECT_GE(CompareFileTime(&t, &b), 0);
  EXPECT_LE(CompareFileTime(&t, &a), 0);
}

TEST_F(MODEL_SUITE(PrinterEvent), PrivateDevModeIsRewrittenEveryTime) {
  // The old value is five bytes long, so the four bytes expected below show that it is replaced as
  // a whole rather than overwritten in part.
  Set(u"Private DevMode", REG_BINARY, {1, 2, 3, 4, 5});
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(Initialise());
    std::optional<Value> v = Data(u"Private DevMode");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(v->bytes, std::vector<BYTE>(4, 0));
    // The second round starts from a value of the right size but with other content, which must
    // become zeros again.
    Set(u"Private DevMode", REG_BINARY, {9, 9, 9, 9});
  }
}

TEST_F(MODEL_SUITE(PrinterEvent), HardwareSerialIdFromTheDeviceTree) {
  PlugUsbPrinter(u"E2K7P0");
  PlugUsbPrinter(u"OTHER1", uitest::kOtherHardwareId);
  std::vector<std::u16string> longIds;  // a foreign device whose hardware ids take far more than 200 bytes
  longIds.reserve(5);
  // Each id has 53 characters, 54 with its zero. Five of them and the final zero make 271
  // characters, or 542 bytes.
  for (int i = 0; i < 5; ++i) longIds.push_back(u"PRINTENUM\\A_PRINTER_OF_ANOTHER_MAKER_WITH_A_LONG_ID_" + std::u16string(1, u'0' + i));
  AddPrinterDevice(u"SWD\\PRINTENUM\\{C3}", &longIds);
  // Plugged in last, so its serial is found only if the search carries on past the two devices
  // that do not count.
  PlugUsbPrinter(u"M9");
  ASSERT_TRUE(Initialise());
  std::optional<Value> v = Data(u"HardwareSerialID");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, static_cast<DWORD>(REG_MULTI_SZ));
  // The length is passed because a string built from the bare literal would end at the first
  // embedded zero. The serials appear in plug order, and OTHER1 is missing because of its hardware
  // id.
  EXPECT_EQ(v->bytes, Utf16Bytes(std::u16string(u"E2K7P0\0M9\0\0", 11)));  // (7 + 3 + 1) characters
}

TEST_F(MODEL_SUITE(PrinterEvent), NoPrinterPluggedInIsASingleZero) {
  Set(u"HardwareSerialID", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"OLD\0\0", 5)));
  ASSERT_TRUE(Initialise());
  // Two bytes are one UTF-16 zero, the empty list. Finding no printer is a complete answer, so the
  // old value is replaced, unlike after a failed search.
  EXPECT_EQ(Data(u"HardwareSerialID")->bytes, std::vector<BYTE>(2, 0));
}

TEST_F(MODEL_SUITE(PrinterEvent), AListThatCannotBeCompletedKeepsTheOldValue) {
  const std::vector<BYTE> old = Utf16Bytes(std::u16string(u"OLD\0\0", 5));
  // Nine serials of 170 characters take 9 x 171 = 1539 characters with their zeros; a tenth of 111
  // makes 1651 and the final zero 1652, the whole list; a tenth of 112 leaves no room for that zero.
  const std::vector<size_t> nine(9, 170);
  struct Case {
    const char* what;
    std::vector<size_t> serials;  // lengths of the own printers' serials, in plug order
    bool unreadableSecond;        // the second one's hardware ids cannot be read
    bool written;
  } cases[] = {
      {"an unreadable hardware-id property", {4, 4, 4}, true, false},
      {"a list of exactly the capacity", [&] { auto v = nine; v.push_back(111); return v; }(), false, true},
      {"one character more", [&] { auto v = nine; v.push_back(112); return v; }(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one device tree, so the printers of the previous case are removed first.
    for (const winplat::DeviceNode& n : winplat::DeviceNodes()) winplat::RemoveDeviceNode(n.instance_id);
    std::u16string expected;
    for (size_t i = 0; i < c.serials.size(); ++i) {
      // Each serial repeats one letter chosen by its position: lengths 4, 4, 4 give AAAA, BBBB,
      // CCCC. A missing, shortened or misplaced entry would therefore show.
      std::u16string serial(c.serials[i], static_cast<char16_t>(u'A' + i));
      expected += serial + u'\0';
      std::u16string function = PlugUsbPrinter(serial);
      // The failing device has a readable one before and after it, so a list made of just the
      // readable serials would be noticed.
      if (i == 1 && c.unreadableSecond) {
        ASSERT_TRUE(winplat::FailDeviceProperty(function, ERROR_GEN_FAILURE));
      }
    }
    // The last serial already has its own zero; this one ends the list.
    expected += u'\0';
    Set(u"HardwareSerialID", REG_MULTI_SZ, old);
    ASSERT_TRUE(Initialise());
    EXPECT_EQ(Data(u"HardwareSerialID")->bytes, c.written ? Utf16Bytes(expected) : old);
    EXPECT_EQ(Data(u"Private DevMode")->bytes, std::vector<BYTE>(4, 0));  // the rest is still done
  }
}

TEST_F(MODEL_SUITE(PrinterEvent), ThePrinterIsClosedAgain) {
  // The second close of the switch is the test's own: the event closed its handle exactly once.
  winplat::FailNext("ClosePrinter", ERROR_INVALID_HANDLE, 1);
  ASSERT_TRUE(Initialise());
  // Without a close by the event, the skipped call would be this one and no fault would come back;
  // with two closes the fault would already be spent.
  EXPECT_EQ(winplat::TakeFault("ClosePrinter"), std::optional<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MODEL_SUITE(PrinterEvent), APrinterThatCannotBeOpenedGetsNothing) {
  // A serial is available, so the missing value below is due to the failed open and not to an
  // empty device tree.
  PlugUsbPrinter(u"E2K7P0");
  EXPECT_TRUE(Initialise(u"No Such Printer"));
  // The first call fails because the name is unknown, this one because an existing printer refuses
  // access. The event answers TRUE both times.
  winplat::FailNext("OpenPrinterW", ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Initialise());
  for (const char16_t* value : {u"InstallTime", u"Private DevMode", u"HardwareSerialID"}) EXPECT_FALSE(Data(value));
}

// The spooler tells the library of a printer being added: the library file of the printer's driver
// gives the new printer its values before AddPrinterW returns.
class MODEL_SUITE(PrinterEventFromTheSpooler) : public uitest::DeviceTreeTest {};

TEST_F(MODEL_SUITE(PrinterEventFromTheSpooler), AddPrinterInitialisesTheNewPrinter) {
  const std::filesystem::path library = std::filesystem::path(UI_LIBRARY_DLL).filename();
  // The printer driver is installed with the bare file name, so the library has to be in the
  // spooler's driver folder by then. Overwriting replaces a copy left from an earlier run.
  std::filesystem::copy_file(UI_LIBRARY_DLL, winplat::SpoolDriverFolder() / library,
                             std::filesystem::copy_options::overwrite_existing);
  // Plugged in before the installation, because the serials are read while the printer is being
  // added.
  PlugUsbPrinter(u"Q4R8");
  ASSERT_TRUE(winplat::InstallPrinterWithDriver("ORBELLGDI.DLL", u"ORBELL Event Driver", u"Tape Printer", u"LPT1:",
                                                library.u16string(), u"ORBELL.DAT"))
      << GetLastError();
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Tape Printer"), &printer, &use));
  struct Expected {
    const char16_t* value;
    DWORD type;
    // Eight zero units are the 16 bytes of the install time and two are the 4 bytes of the private
    // DEVMODE.
    std::u16string bytes;  // as UTF-16 units: two bytes each
  } expected[] = {
      {u"InstallTime", REG_BINARY, std::u16string(8, u'\0')},
      {u"Private DevMode", REG_BINARY, std::u16string(2, u'\0')},
      {u"HardwareSerialID", REG_MULTI_SZ, std::u16string(u"Q4R8\0\0", 6)},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(testkit::u8(e.value));
    char16_t data[16] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(e.value), &type, reinterpret_cast<LPBYTE>(data), sizeof data,
                              &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(type, e.type);
    // The string is built from the returned byte count, because the values contain zeros that
    // would otherwise cut it short.
    EXPECT_EQ(std::u16string(data, needed / 2), e.bytes);
  }
  ClosePrinter(printer);
}

}  // namespace
