// The status-size request as a TCP/IP port's monitor receives it through the spooler service.
#include <gtest/gtest.h>
#include <winplat/spool_control.h>

#include <filesystem>
#include <vector>

#include "driver/common/model.h"
#include "langmon/monitor_entry.h"
#include "langmon/port_io.h"
#include "lm_test_support.h"
#include "test_port_monitor.h"
#include "testkit/strings.h"

namespace {

// The monitor's core opens ports over the tests' lower monitor; the spooler service runs the tests' TCP/IP
// port monitor.
class MODEL_SUITE(StatusSize) : public lmtest::MonitorTest {
 protected:
  // The steps build on each other: the monitor's DLL has to be in place and registered before the
  // spooler service starts, because the service finds its port monitors through these keys. The
  // DLL is then loaded here as well, so that a test can ask it which requests it received.
  void SetUp() override {
    MonitorTest::SetUp();
    std::u16string path = std::u16string(u"C:\\Windows\\System32\\") + kTestPortMonitorFile;
    std::filesystem::copy_file(LMTEST_PORTMON_DLL, host(path), std::filesystem::copy_options::overwrite_existing);
    std::u16string key =
        std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\") + kTestPortMonitorName;
    HKEY monitor = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &monitor, nullptr),
        ERROR_SUCCESS);
    // REG_SZ data is sized in bytes with the terminating zero counted, which is what sizeof gives
    // for the array.
    RegSetValueExW(monitor, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(kTestPortMonitorFile),
                   sizeof kTestPortMonitorFile);
    RegCloseKey(monitor);
    ASSERT_TRUE(winplat::StartSpoolerService()) << GetLastError();
    module_ = LoadLibraryW(path.c_str());
    ASSERT_NE(module_, nullptr);
    requests_ = reinterpret_cast<PFN_LmTestXcvRequests>(GetProcAddress(module_, "LmTestXcvRequests"));
    ASSERT_NE(requests_, nullptr);
  }
  // The service is stopped before this process gives up its own hold on the monitor. module_ is
  // still null if SetUp failed before the load.
  void TearDown() override {
    winplat::StopSpoolerService();
    if (module_) FreeLibrary(module_);
    MonitorTest::TearDown();
  }

  // The monitor's answer is a count that may exceed the eight entries offered, so it is capped at
  // eight; a smaller count trims the unused tail, and no request gives an empty vector.
  std::vector<LMTEST_XCV_REQUEST> Requests() {
    std::vector<LMTEST_XCV_REQUEST> out(8);
    out.resize(std::min<DWORD>(requests_(out.data(), DWORD(out.size())), DWORD(out.size())));
    return out;
  }

  HMODULE module_ = nullptr;
  PFN_LmTestXcvRequests requests_ = nullptr;
};

TEST_F(MODEL_SUITE(StatusSize), TellsTheMonitorOfATcpPortTheBlockSize) {
  BOOL sent = SendStatusSize(u"tcp_10.0.0.5");
  auto requests = Requests();
  if (!kModelA) {
    // Model B's block goes up as the monitor reads it: nothing is sent.
    EXPECT_FALSE(sent);
    EXPECT_TRUE(requests.empty());
    return;
  }
  ASSERT_TRUE(sent) << GetLastError();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(std::u16string(requests[0].dataName), u"SetKxStatusSize");
  // The port name as given, UTF-16 zero-padded to 32 characters, then the block size 78 little-endian.
  std::vector<uint8_t> expected(68, 0);
  const char name[] = "tcp_10.0.0.5";
  // The loop leaves out the terminating zero and fills the low byte of each UTF-16 unit, bytes 0
  // to 22 for these 12 characters. The name field takes 32 x 2 = 64 bytes, so the four-byte size
  // starts at 64.
  for (size_t i = 0; i + 1 < sizeof name; ++i) expected[2 * i] = uint8_t(name[i]);
  expected[64] = 78;
  EXPECT_TRUE(testkit::BytesEqual(expected, {requests[0].input, requests[0].inputSize}));
}

TEST_F(MODEL_SUITE(StatusSize), SendsNothingForAPortNoMonitorListsOrANameTooLong) {
  // Cleared first, so that the error checked below can only come from this call.
  SetLastError(0);
  EXPECT_FALSE(SendStatusSize(u"TCP_10.0.0.99"));
  if (kModelA) {
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
  }
  // At 32 characters the name would fill the whole field and leave no room for a terminating zero.
  EXPECT_FALSE(SendStatusSize(u"TCP_0123456789012345678901234567"));  // 32 characters
  EXPECT_FALSE(SendStatusSize(nullptr));
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MODEL_SUITE(StatusSize), OpeningAPortSendsItOnlyForTcpPortsInModelA) {
  ASSERT_NE(Init(TRUE), nullptr);
  for (const char16_t* name : {u"USB001", u"BT1", u"TCP_10.0.0.5"}) {
    HANDLE port = Open(name);
    ASSERT_NE(port, nullptr) << testkit::u8(name);
    EXPECT_TRUE(ClosePort(port));
  }
  auto requests = Requests();
  ASSERT_EQ(requests.size(), kModelA ? 1u : 0u);
  if (kModelA) {
    EXPECT_EQ(std::u16string(requests[0].dataName), u"SetKxStatusSize");
    // Reading the input as a zero-terminated string works because the name is shorter than its
    // zero-padded field.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(requests[0].input)), u"TCP_10.0.0.5");
  }
}

TEST_F(MODEL_SUITE(StatusSize), FindsEachPortsMonitorWithoutCase) {
  WCHAR monitor[260];
  ASSERT_TRUE(FindPortMonitorName(u"usb001", monitor));
  EXPECT_EQ(std::u16string(monitor), kTestPortMonitorName);
  // No monitor lists this port, so the lookup has to fail with an error of its own.
  EXPECT_FALSE(FindPortMonitorName(u"USB002", monitor));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
}

}  // namespace
