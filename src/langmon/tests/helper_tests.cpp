// The monitor's helpers: port properties in the monitor registry, the spooler wrappers, Xcv names and
// the small text and tick helpers.
#include <gtest/gtest.h>

#include <windows.h>
#include <winsplp.h>

#include <string>
#include <vector>

#include "langmon/lm_text.h"
#include "langmon/port_property.h"
#include "langmon/record_list.h"
#include "langmon/spooler_wrappers.h"
#include "lm_test_support.h"
#include "testkit/monitor_registry.h"
#include "testkit/spool.h"

namespace {

// Runs the monitor's helpers against a real registry key and the test spooler, and checks refusals
// as closely as successes. The fixture opens the key and wraps it in a MONITORINIT that a bare
// port record points to, so helpers given that record reach the registry without an opened port.
// Where a test checks an error code, it often clears the last error first, so that the code found
// must come from the call under test.
class MODEL_SUITE(Helpers) : public lmtest::MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    // Opens the key if it already exists, so port keys left under it would be seen by the tests
    // that count and list them. A failed assertion here skips the test body, but TearDown still
    // runs.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\LM", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_, nullptr),
              ERROR_SUCCESS);
    // Filled by position, so the order must follow MONITORINIT: size, spooler handle, registry
    // root, registry calls, local flag, server name.
    init_ = {sizeof(MONITORINIT), nullptr, root_, const_cast<PMONITORREG>(&testkit::monitor_registry_calls()),
             TRUE, nullptr};
    record_.MonitorInit = &init_;
  }
  void TearDown() override {
    RegCloseKey(root_);
    MonitorTest::TearDown();
  }
  HKEY root_ = nullptr;
  MONITORINIT init_{};
  LM_PORT_RECORD record_{};
};

TEST_F(MODEL_SUITE(Helpers), PortPropertyIsAFourByteBinaryValueOfThePortsKey) {
  SetLastError(0);
  // Setting a value does not create the port's key; CreatePortKey has to come first.
  EXPECT_FALSE(SetPortPropertyValue(&record_, u"USB001", 7));  // no key yet
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  ASSERT_TRUE(CreatePortKey(&record_, u"USB001"));
  ASSERT_TRUE(SetPortPropertyValue(&record_, u"USB001", 0x01020304));
  // Larger than the four bytes expected, so a longer value would show up in size and not merely
  // fail the read.
  BYTE raw[8] = {};
  DWORD type = 0, size = sizeof raw;
  ASSERT_EQ(RegGetValueW(root_, u"USB001", u"Property", RRF_RT_ANY, &type, raw, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD{REG_BINARY});
  EXPECT_EQ(size, 4u);
  // Lowest byte first: 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(std::vector<BYTE>(raw, raw + 4), (std::vector<BYTE>{4, 3, 2, 1}));
  DWORD value = 0;
  ASSERT_TRUE(GetPortProperty(&record_, u"USB001", &value));
  EXPECT_EQ(value, 0x01020304u);
  ASSERT_TRUE(SetPortProperty(&record_, nullptr, 9));  // the monitor's own key
  ASSERT_TRUE(GetPortProperty(&record_, nullptr, &value));
  EXPECT_EQ(value, 9u);
  ASSERT_TRUE(CreatePortKey(&record_, u"TCP_10.0.0.5"));
  DWORD count = 0;
  ASSERT_TRUE(CountPortKeys(&record_, &count));
  // The value set with a null port name went to the root itself and added no key, so just the two
  // port keys count.
  EXPECT_EQ(count, 2u);
  WCHAR name[kPortKeyNameChars];
  // Index 1 is the second name: the TCP key sorts before USB001 although it was created later.
  ASSERT_TRUE(EnumPortKey(&record_, name, kPortKeyNameChars, 1));
  EXPECT_EQ(std::u16string(name), u"USB001");  // keys are listed in name order
  ASSERT_TRUE(DeletePortKey(&record_, u"USB001"));
  ASSERT_TRUE(CountPortKeys(&record_, &count));
  EXPECT_EQ(count, 1u);
  SetLastError(0);
  // The key was deleted above, yet the error is not "file not found": the null result pointer is
  // refused first.
  EXPECT_FALSE(GetPortProperty(&record_, u"USB001", nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  LM_PORT_RECORD none{};
  EXPECT_FALSE(CreatePortKey(&none, u"USB001"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(MODEL_SUITE(Helpers), PropertyRecordsPassTheValueOnlyForTheSamePort) {
  HANDLE monitor = Init(TRUE);
  ASSERT_NE(monitor, nullptr);
  LM_PORT_RECORD* port = CreatePortRecord(Record(monitor), 1, u"USB001", lower_.table());
  ASSERT_NE(port, nullptr);
  port->MonitorInit = &init_;
  // Lower case on purpose: the record must still match the port USB001 in the calls below.
  PORT_PROPERTY_RECORD* prop = CreatePortPropertyRecord(u"usb001", u"second", 0x55);
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(std::u16string(prop->SecondName), u"second");
  ASSERT_TRUE(CreatePortKey(&record_, u"USB001"));
  // Passes 0x55 from the property record to both the port record and the registry.
  ASSERT_TRUE(StorePortProperty(&record_, port, prop, 1));
  EXPECT_EQ(port->PortProperty, 0x55u);
  DWORD stored = 0;
  ASSERT_TRUE(GetPortProperty(&record_, u"USB001", &stored));
  EXPECT_EQ(stored, 0x55u);
  port->PortProperty = 0x66;
  // The other direction: the port's 0x66 goes into the property record.
  ASSERT_TRUE(LoadPortProperty(prop, port));
  EXPECT_EQ(prop->Property, 0x66u);
  // The key already exists here; the call still succeeds and replaces the stored 0x55 with 0x66.
  ASSERT_TRUE(CreatePortEntry(&record_, port, prop));
  ASSERT_TRUE(GetPortProperty(&record_, u"USB001", &stored));
  EXPECT_EQ(stored, 0x66u);
  PORT_PROPERTY_RECORD* other = CreatePortPropertyRecord(u"USB002", nullptr, 1);
  SetLastError(0);
  EXPECT_FALSE(LoadPortProperty(other, port));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_FALSE(StorePortProperty(&record_, port, other, 0));
  GlobalFree(prop);
  GlobalFree(other);
  FreePortRecord(port);
}

TEST_F(MODEL_SUITE(Helpers), XcvNamesNameThePortOrTheMonitor) {
  struct Case { const char16_t* server; DWORD kind; const char16_t* name; };
  const Case cases[] = {
      {nullptr, 1, u",XcvPort USB001"},
      {nullptr, 2, u",XcvPort USB001"},
      {nullptr, 3, u",XcvMonitor USB001"},
      {u"\\\\PRINTSRV", 1, u"\\\\PRINTSRV\\,XcvPort USB001"},
      {u"\\\\PRINTSRV", 3, u"\\\\PRINTSRV\\,XcvMonitor USB001"},
  };
  for (const Case& c : cases) {
    LPWSTR name = BuildXcvName(c.server, u"USB001", c.kind);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), c.name);
    // The caller owns the built name and frees it with GlobalFree.
    GlobalFree(name);
  }
  // The values just outside the accepted kinds 1 to 3.
  for (DWORD kind : {0u, 4u}) {
    SetLastError(0);
    EXPECT_EQ(BuildXcvName(nullptr, u"USB001", kind), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
  // Starts as non-null to show that a refused open clears the caller's handle.
  HANDLE h = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(OpenXcvHandle(nullptr, u"USB001", 4, &h), nullptr);
  EXPECT_EQ(h, nullptr);
}

TEST_F(MODEL_SUITE(Helpers), PortsAndTheirMonitorsComeFromTheSpoolersList) {
  ASSERT_FALSE(testkit::create_test_printer(u"Label Printer").empty());
  EXPECT_TRUE(PortExists(u"file:", nullptr));
  SetLastError(0);
  EXPECT_FALSE(PortExists(u"USB404", nullptr));
  // PortExists and GetPortMonitorName report the same missing port with different codes: invalid
  // parameter here, unknown port below.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  WCHAR monitor[64] = {};
  ASSERT_TRUE(GetPortMonitorName(u"FILE:", nullptr, monitor, 64));
  std::u16string full(monitor);
  ASSERT_GT(full.size(), 3u);
  // Holds no terminator beforehand, so the call has to write one: three characters of the name and
  // the null, with the cut still reported as success.
  WCHAR small[4] = {u'x', u'x', u'x', u'x'};
  ASSERT_TRUE(GetPortMonitorName(u"FILE:", nullptr, small, 4));
  EXPECT_EQ(std::u16string(small), full.substr(0, 3));
  SetLastError(0);
  EXPECT_FALSE(GetPortMonitorName(u"USB404", nullptr, monitor, 64));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_UNKNOWN_PORT});
}

TEST_F(MODEL_SUITE(Helpers), JobControlsAndPortStatusRefuseWhatTheyCannotSend) {
  LM_PORT_RECORD r{};
  SetLastError(0);
  EXPECT_FALSE(ControlPortJob(&r, 1));  // no printer
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  // A dummy non-null handle gets past the printer check, so that the control code 2 is what is
  // refused.
  r.Printer = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(ControlPortJob(&r, 2));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  // The spooler's port status codes end at 12 (PORT_STATUS_POWER_SAVE), so 13 is the first without
  // a meaning.
  EXPECT_FALSE(SetPortStatus(&r, u"text", 13, 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  // A printer that cannot be found gives 0, which a caller cannot tell from a job with no status
  // bits set.
  EXPECT_EQ(GetJobStatus(u"No Such Printer", 1), 0u);
}

TEST_F(MODEL_SUITE(Helpers), SmallHelpers) {
  EXPECT_EQ(std::u16string(LmVersionText()), u"Ver8.10");
  EXPECT_EQ(TicksBetween(100, 350), 250u);
  // 0x100 ticks up to the wrap and 0x10 after it make 0x110.
  EXPECT_EQ(TicksBetween(0xFFFFFF00u, 0x10u), 0x110u);  // across the counter's wrap
  EXPECT_TRUE(StartsWithNoCase(u"tcp_10.0.0.5", u"TCP"));
  // A text shorter than the prefix does not match, even if all its characters do.
  EXPECT_FALSE(StartsWithNoCase(u"TC", u"TCP"));
  EXPECT_FALSE(StartsWithNoCase(u"USB001", u"TCP"));
  WCHAR folder[MAX_PATH];
  int n = ModuleDirectory(folder, MAX_PATH);
  ASSERT_GT(n, 0);
  EXPECT_NE(folder[n - 1], u'\\');
  // n characters need a buffer of n + 1. Unlike GetPortMonitorName, this helper returns 0 instead
  // of a shortened text.
  EXPECT_EQ(ModuleDirectory(folder, n), 0);  // no room for the terminator
}

}  // namespace
