// The firewall's globally open ports through INetFwMgr: add, list and remove as an administrator,
// refused otherwise, kept as machine state that every process sees.
#include <netfw.h>
#include <winplat/control.h>
#include <winplat/net_control.h>

#include <cstdlib>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/registry_dump.h"

namespace {

constexpr LONG kPort = 29107;
constexpr char16_t kList[] =
    u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
    u"GloballyOpenPorts\\List";
const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The standard profile's open ports, reached the way a set-up program reaches them.
INetFwOpenPorts* open_ports() {
  INetFwMgr* mgr = nullptr;
  INetFwPolicy* policy = nullptr;
  INetFwProfile* profile = nullptr;
  INetFwOpenPorts* ports = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                 reinterpret_cast<void**>(&mgr))) &&
      SUCCEEDED(mgr->get_LocalPolicy(&policy)) && SUCCEEDED(policy->get_CurrentProfile(&profile)))
    profile->get_GloballyOpenPorts(&ports);
  if (profile) profile->Release();
  if (policy) policy->Release();
  if (mgr) mgr->Release();
  return ports;
}

INetFwOpenPort* port_object(const char16_t* name, LONG port, VARIANT_BOOL enabled = VARIANT_TRUE) {
  INetFwOpenPort* p = nullptr;
  if (FAILED(CoCreateInstance(CLSID_NetFwOpenPort, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwOpenPort,
                              reinterpret_cast<void**>(&p))))
    return nullptr;
  BSTR n = SysAllocString(name);
  p->put_Name(n);
  SysFreeString(n);
  p->put_Port(port);
  p->put_Enabled(enabled);
  return p;
}

LONG count(INetFwOpenPorts* ports) {
  LONG n = -1;
  EXPECT_EQ(ports->get_Count(&n), S_OK);
  return n;
}

std::u16string name_of(INetFwOpenPort* p) {
  BSTR n = nullptr;
  p->get_Name(&n);
  std::u16string s = n ? n : u"";
  SysFreeString(n);
  return s;
}

TESTKIT_CHILD(firewall_open) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INetFwOpenPorts* ports = open_ports();
  INetFwOpenPort* p = port_object(u"From Child", kPort);
  HRESULT hr = ports && p ? ports->Add(p) : E_FAIL;
  if (p) p->Release();
  if (ports) ports->Release();
  CoUninitialize();
  return SUCCEEDED(hr) ? 0 : 1;
}

TESTKIT_CHILD(firewall_count) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  INetFwOpenPorts* ports = open_ports();
  LONG n = -1;
  if (ports) {
    ports->get_Count(&n);
    ports->Release();
  }
  CoUninitialize();
  return static_cast<int>(n);
}

class FirewallTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ports_ = open_ports();
    ASSERT_NE(ports_, nullptr);
  }
  void TearDown() override {
    if (ports_) ports_->Release();
    CoUninitialize();
    MachineTest::TearDown();
  }
  INetFwOpenPorts* ports_ = nullptr;
};

TEST_F(FirewallTest, ANewOpenPortDescribesTcpOnAllNetworksEnabled) {
  INetFwOpenPort* p = port_object(u"x", 1);
  ASSERT_NE(p, nullptr);
  NET_FW_IP_PROTOCOL protocol{};
  NET_FW_SCOPE scope = NET_FW_SCOPE_CUSTOM;
  NET_FW_IP_VERSION version{};
  VARIANT_BOOL built_in = VARIANT_TRUE;
  BSTR remote = nullptr;
  EXPECT_EQ(p->get_Protocol(&protocol), S_OK);
  EXPECT_EQ(protocol, NET_FW_IP_PROTOCOL_TCP);
  EXPECT_EQ(p->get_Scope(&scope), S_OK);
  EXPECT_EQ(scope, NET_FW_SCOPE_ALL);
  EXPECT_EQ(p->get_IpVersion(&version), S_OK);
  EXPECT_EQ(version, NET_FW_IP_VERSION_ANY);
  EXPECT_EQ(p->get_BuiltIn(&built_in), S_OK);
  EXPECT_EQ(built_in, VARIANT_FALSE);
  EXPECT_EQ(p->get_RemoteAddresses(&remote), S_OK);
  EXPECT_EQ(std::u16string(remote), u"*");
  SysFreeString(remote);
  p->Release();
}

TEST_F(FirewallTest, AddListAndRemoveAPort) {
  static_assert(NET_FW_IP_PROTOCOL_TCP == 6 && NET_FW_IP_PROTOCOL_UDP == 17 && NET_FW_SCOPE_ALL == 0);
  EXPECT_EQ(count(ports_), 0);
  INetFwOpenPort* found = reinterpret_cast<INetFwOpenPort*>(1);
  EXPECT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_TCP, &found), kNotFound);
  EXPECT_EQ(found, nullptr);
  INetFwOpenPort* p = port_object(u"Label Service Port", kPort);
  ASSERT_EQ(ports_->Add(p), S_OK);
  p->Release();
  EXPECT_EQ(count(ports_), 1);
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, kList, u"29107:TCP"),
            "REG_SZ \"29107:TCP:*:Enabled:Label Service Port\"");
  ASSERT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_TCP, &found), S_OK);
  VARIANT_BOOL enabled = VARIANT_FALSE;
  LONG port = 0;
  EXPECT_EQ(found->get_Enabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(found->get_Port(&port), S_OK);
  EXPECT_EQ(port, kPort);
  EXPECT_EQ(name_of(found), u"Label Service Port");
  found->Release();
  EXPECT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_UDP, &found), kNotFound);
  auto listed = winplat::FirewallOpenPorts();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].port, kPort);
  EXPECT_EQ(listed[0].protocol, 6);
  EXPECT_EQ(listed[0].scope, u"*");
  EXPECT_TRUE(listed[0].enabled);
  EXPECT_EQ(ports_->Remove(kPort, NET_FW_IP_PROTOCOL_TCP), S_OK);
  EXPECT_EQ(count(ports_), 0);
}

TEST_F(FirewallTest, APortAlreadyOpenAndEnabledIsSeenAsSuchWithoutChange) {
  INetFwOpenPort* p = port_object(u"Label Service Port", kPort);
  ASSERT_EQ(ports_->Add(p), S_OK);
  p->Release();
  std::string before = testkit::registry_dump(HKEY_LOCAL_MACHINE, kList);
  // What a set-up program asks before it adds anything.
  INetFwOpenPort* found = nullptr;
  ASSERT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_TCP, &found), S_OK);
  VARIANT_BOOL enabled = VARIANT_FALSE;
  EXPECT_EQ(found->get_Enabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  found->Release();
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, kList), before);
  EXPECT_EQ(count(ports_), 1);
}

TEST_F(FirewallTest, AddingAPortAgainReplacesItsEntry) {
  INetFwOpenPort* first = port_object(u"First", kPort);
  INetFwOpenPort* second = port_object(u"Second", kPort, VARIANT_FALSE);
  ASSERT_EQ(ports_->Add(first), S_OK);
  ASSERT_EQ(ports_->Add(second), S_OK);
  EXPECT_EQ(count(ports_), 1);
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, kList, u"29107:TCP"), "REG_SZ \"29107:TCP:*:Disabled:Second\"");
  INetFwOpenPort* found = nullptr;
  ASSERT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_TCP, &found), S_OK);
  VARIANT_BOOL enabled = VARIANT_TRUE;
  found->get_Enabled(&enabled);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  found->Release();
  first->Release();
  second->Release();
  EXPECT_EQ(ports_->Add(nullptr), E_POINTER);
}

TEST_F(FirewallTest, OnlyAnAdministratorChangesThePorts) {
  INetFwOpenPort* p = port_object(u"Kept", kPort);
  ASSERT_EQ(ports_->Add(p), S_OK);
  winplat::SetMachineSetting("machine", "User", "Guest");
  std::string before = testkit::registry_dump(HKEY_LOCAL_MACHINE, kList);
  INetFwOpenPort* other = port_object(u"Other", 8080);
  EXPECT_EQ(ports_->Add(other), E_ACCESSDENIED);
  EXPECT_EQ(ports_->Remove(kPort, NET_FW_IP_PROTOCOL_TCP), E_ACCESSDENIED);
  EXPECT_EQ(count(ports_), 1);  // reading is open to everyone
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, kList), before);
  other->Release();
  p->Release();
}

TEST_F(FirewallTest, ThePortsAreMachineStateSeenByOtherProcesses) {
  ASSERT_EQ(testkit::run_child("firewall_open"), 0);
  INetFwOpenPort* found = nullptr;
  ASSERT_EQ(ports_->Item(kPort, NET_FW_IP_PROTOCOL_TCP, &found), S_OK);
  EXPECT_EQ(name_of(found), u"From Child");
  found->Release();
  EXPECT_EQ(testkit::run_child("firewall_count"), 1);
  ASSERT_EQ(ports_->Remove(kPort, NET_FW_IP_PROTOCOL_TCP), S_OK);
  EXPECT_EQ(testkit::run_child("firewall_count"), 0);
  ::setenv("ORBELL_USER", "Guest", 1);
  EXPECT_EQ(testkit::run_child("firewall_open"), 1);
  ::unsetenv("ORBELL_USER");
}

// The documented vtable slots: IUnknown's 3 and IDispatch's 4 come first.
template <class R, class... A>
R call_slot(void* object, int slot, A... args) {
  void** vtable = *static_cast<void***>(object);
  return reinterpret_cast<R (*)(void*, A...)>(vtable[slot])(object, args...);
}

TEST_F(FirewallTest, MethodsSitInTheirDocumentedSlots) {
  INetFwOpenPort* p = port_object(u"Slots", 515);
  LONG value = 0;
  EXPECT_EQ(call_slot<HRESULT>(p, 13, &value), S_OK);  // get_Port
  EXPECT_EQ(value, 515);
  VARIANT_BOOL flag = VARIANT_FALSE;
  EXPECT_EQ(call_slot<HRESULT>(p, 19, &flag), S_OK);  // get_Enabled
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(call_slot<HRESULT>(ports_, 8, p), S_OK);       // Add
  EXPECT_EQ(call_slot<HRESULT>(ports_, 7, &value), S_OK);  // get_Count
  EXPECT_EQ(value, 1);
  EXPECT_EQ(call_slot<HRESULT>(ports_, 9, LONG{515}, NET_FW_IP_PROTOCOL_TCP), S_OK);  // Remove
  p->Release();
}

}  // namespace
