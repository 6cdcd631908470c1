// NetServerGetInfo from machine.ini, its buffer, and the system libraries a driver binds by name.
#include <gtest/gtest.h>
#include <lm.h>
#include <sddl.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>
#include <winuser.h>
#include <wtsapi32.h>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u8;

static_assert(SV_TYPE_WORKSTATION == 0x1 && SV_TYPE_SERVER == 0x2 && SV_TYPE_NT == 0x1000 &&
              SV_TYPE_SERVER_NT == 0x8000 && SV_TYPE_CLUSTER_NT == 0x01000000 && SV_TYPE_CLUSTER_VS_NT == 0x04000000);
static_assert(PLATFORM_ID_NT == 500 && NERR_Success == 0);

namespace {

class NetServerTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    before_ = winplat::LiveNetApiBuffers();
  }
  void TearDown() override {
    EXPECT_EQ(winplat::LiveNetApiBuffers(), before_) << "a NetApi buffer was not freed";
    MachineTest::TearDown();
  }

 private:
  size_t before_ = 0;
};

struct Info {
  NET_API_STATUS status = 0;
  DWORD platform = 0, major = 0, minor = 0, type = 0;
  std::string name, comment;
};

Info info101(const char16_t* server) {
  LPBYTE buffer = reinterpret_cast<LPBYTE>(1);
  Info out;
  out.status = NetServerGetInfo(const_cast<LMSTR>(server), 101, &buffer);
  if (out.status != NERR_Success) {
    EXPECT_EQ(buffer, nullptr);
    return out;
  }
  auto* info = reinterpret_cast<SERVER_INFO_101*>(buffer);
  out = {out.status,       info->sv101_platform_id, info->sv101_version_major, info->sv101_version_minor,
         info->sv101_type, u8(info->sv101_name),    u8(info->sv101_comment)};
  EXPECT_EQ(NetApiBufferFree(buffer), static_cast<NET_API_STATUS>(NERR_Success));
  return out;
}

}  // namespace

TEST_F(NetServerTest, LocalServerByEveryNameItAnswersTo) {
  for (const char16_t* name :
       {static_cast<const char16_t*>(nullptr), u"", u"ORBELL-PC", u"orbell-pc", u"\\\\ORBELL-PC"}) {
    Info i = info101(name);
    std::string label = name ? u8(name) : "(null)";
    ASSERT_EQ(i.status, static_cast<NET_API_STATUS>(NERR_Success)) << label;
    EXPECT_EQ(i.platform, static_cast<DWORD>(PLATFORM_ID_NT)) << label;
    EXPECT_EQ(i.name, "ORBELL-PC") << label;
    EXPECT_EQ(i.major, 10u) << label;
    EXPECT_EQ(i.minor, 0u) << label;
    EXPECT_EQ(i.type, SV_TYPE_WORKSTATION | SV_TYPE_SERVER | SV_TYPE_NT) << label;
    EXPECT_EQ(i.comment, "") << label;
  }
}

TEST_F(NetServerTest, ServerTypesFromMachineIni) {
  winplat::SetMachineSetting("os", "ProductType", "3");
  EXPECT_EQ(info101(nullptr).type, SV_TYPE_WORKSTATION | SV_TYPE_SERVER | SV_TYPE_NT | SV_TYPE_SERVER_NT);
  winplat::SetMachineSetting("machine", "ServerType", "0x01009003");
  winplat::SetMachineSetting("machine", "ServerComment", "Cluster node A");
  Info node = info101(u"\\\\ORBELL-PC");
  EXPECT_EQ(node.type, 0x01009003u);
  EXPECT_TRUE(node.type & SV_TYPE_CLUSTER_NT);
  EXPECT_EQ(node.comment, "Cluster node A");

  winplat::SetMachineSetting("servers", "PRINTCLUSTER", "0x05009003,Print cluster");
  Info cluster = info101(u"\\\\printcluster");
  ASSERT_EQ(cluster.status, static_cast<NET_API_STATUS>(NERR_Success));
  EXPECT_EQ(cluster.name, "PRINTCLUSTER");
  EXPECT_TRUE(cluster.type & SV_TYPE_CLUSTER_VS_NT);
  EXPECT_EQ(cluster.comment, "Print cluster");
}

TEST_F(NetServerTest, UnknownServersLevelsAndBuffers) {
  EXPECT_EQ(info101(u"OTHERHOST").status, static_cast<NET_API_STATUS>(ERROR_BAD_NETPATH));
  EXPECT_EQ(info101(u"\\\\OTHERHOST").status, static_cast<NET_API_STATUS>(ERROR_BAD_NETPATH));
  LPBYTE buffer = nullptr;
  EXPECT_EQ(NetServerGetInfo(nullptr, 102, &buffer), static_cast<NET_API_STATUS>(ERROR_INVALID_LEVEL));
  EXPECT_EQ(NetServerGetInfo(nullptr, 101, nullptr), static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));

  ASSERT_EQ(NetServerGetInfo(nullptr, 100, &buffer), static_cast<NET_API_STATUS>(NERR_Success));
  auto* info = reinterpret_cast<SERVER_INFO_100*>(buffer);
  EXPECT_EQ(info->sv100_platform_id, static_cast<DWORD>(PLATFORM_ID_NT));
  EXPECT_EQ(u8(info->sv100_name), "ORBELL-PC");
  EXPECT_EQ(winplat::LiveNetApiBuffers(), 1u);
  EXPECT_EQ(NetApiBufferFree(buffer), static_cast<NET_API_STATUS>(NERR_Success));
  EXPECT_EQ(NetApiBufferFree(nullptr), static_cast<NET_API_STATUS>(NERR_Success));
  int not_a_buffer = 0;
  EXPECT_EQ(NetApiBufferFree(&not_a_buffer), static_cast<NET_API_STATUS>(ERROR_INVALID_PARAMETER));
}

TEST_F(NetServerTest, ClusterLibraryIsAbsentAndTheOthersBindByName) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"Clusapi.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  struct Case {
    const char16_t* module;
    const char* function;
    void* address;
  } cases[] = {
      {u"netapi32.dll", "NetServerGetInfo", reinterpret_cast<void*>(&NetServerGetInfo)},
      {u"netapi32.dll", "NetApiBufferFree", reinterpret_cast<void*>(&NetApiBufferFree)},
      {u"WTSAPI32.DLL", "WTSSendMessageW", reinterpret_cast<void*>(&WTSSendMessageW)},
      {u"wtsapi32.dll", "WTSEnumerateSessionsW", reinterpret_cast<void*>(&WTSEnumerateSessionsW)},
      {u"kernel32.dll", "ProcessIdToSessionId", reinterpret_cast<void*>(&ProcessIdToSessionId)},
      {u"advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorW",
       reinterpret_cast<void*>(&ConvertStringSecurityDescriptorToSecurityDescriptorW)},
      {u"user32.dll", "MessageBoxW", reinterpret_cast<void*>(&MessageBoxW)},
      {u"user32.dll", "SendMessageTimeoutW", reinterpret_cast<void*>(&SendMessageTimeoutW)},
  };
  for (const auto& c : cases) {
    HMODULE module = LoadLibraryW(c.module);
    ASSERT_NE(module, nullptr) << c.function;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, c.function)), c.address) << c.function;
    FreeLibrary(module);
  }
}
