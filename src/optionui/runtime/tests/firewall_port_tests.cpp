/*
 * Opens and closes a TCP port through the library and compares the result with the machine's list
 * of open firewall ports. The library calls need COM on the calling thread, so the fixture starts
 * it around each test. One test writes a disabled entry straight into the registry, and another
 * takes away first COM and then the administrator account.
 */
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/net_control.h>

#include <string>

#include "optionui/runtime/ou_sock.h"
#include "testkit/machine_test.h"

namespace {

constexpr WCHAR kOpenPortsList[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    u"GloballyOpenPorts\\List";

class FirewallPort : public testkit::MachineTest {
 protected:
  // COM starts after the machine is set up and ends before it is torn down.
  void SetUp() override {
    testkit::MachineTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  }
  void TearDown() override {
    CoUninitialize();
    testkit::MachineTest::TearDown();
  }
  static std::vector<winplat::FirewallOpenPort> Tcp(LONG port) {
    std::vector<winplat::FirewallOpenPort> out;
    // Protocol 6 is TCP, so a UDP entry with the same port number is left out.
    for (const auto& p : winplat::FirewallOpenPorts())
      if (p.port == port && p.protocol == 6) out.push_back(p);
    return out;
  }
};

TEST_F(FirewallPort, OpenAddsAnEnabledTcpPortForAllNetworks) {
  ASSERT_TRUE(CouSetupFirewallPortOpen(29107, u"ZpsOuService Port"));
  auto ports = Tcp(29107);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].name, u"ZpsOuService Port");
  EXPECT_EQ(ports[0].scope, u"*");
  EXPECT_TRUE(ports[0].enabled);

  // Open and enabled already: nothing changes, not even the name.
  EXPECT_TRUE(CouSetupFirewallPortOpen(29107, u"Another Name"));
  ports = Tcp(29107);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_EQ(ports[0].name, u"ZpsOuService Port");

  // Closing goes by the port number; the name passed here differs from the stored one and the
  // entry still goes.
  EXPECT_TRUE(CouSetupFirewallPortClose(29107, u"ignored"));
  EXPECT_TRUE(Tcp(29107).empty());
}

TEST_F(FirewallPort, DisabledEntryIsOpenedAgain) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kOpenPortsList, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  std::u16string disabled = u"29107:TCP:*:Disabled:Old Entry";
  RegSetValueExW(key, u"29107:TCP", 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled.c_str()),
                 static_cast<DWORD>((disabled.size() + 1) * 2));
  RegCloseKey(key);
  // Proves that the hand-written entry is listed and disabled before the library is asked to open
  // it.
  ASSERT_FALSE(Tcp(29107).at(0).enabled);
  EXPECT_TRUE(CouSetupFirewallPortOpen(29107, u"ZpsOuService Port"));
  auto ports = Tcp(29107);
  ASSERT_EQ(ports.size(), 1u);
  EXPECT_TRUE(ports[0].enabled);
  EXPECT_EQ(ports[0].name, u"ZpsOuService Port");
}

TEST_F(FirewallPort, WithoutComOrAdministratorNothingChanges) {
  CoUninitialize();
  EXPECT_FALSE(CouSetupFirewallPortOpen(29107, u"ZpsOuService Port"));
  // COM is back before the account changes, so the second refusal is due to the account alone. It
  // also gives the CoUninitialize in TearDown its matching start.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  winplat::SetMachineSetting("machine", "User", "Guest");
  EXPECT_FALSE(CouSetupFirewallPortOpen(29107, u"ZpsOuService Port"));
  EXPECT_TRUE(Tcp(29107).empty());
}

}  // namespace
