// Messages in the users' sessions, the shared objects' security attributes and the cluster test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <sddl.h>
#include <winplat/clock_control.h>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>

#include "driver/common/security_attributes.h"
#include "driver/common/session_message.h"
#include "driver/common/spool_directory.h"
#include "model_suite.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

constexpr int kIdYes = 6, kIdNo = 7, kIdAsync = 32001, kIdTimeout = 32000;
constexpr DWORD kYesNo = 0x4;

class MODEL_SUITE(SessionMessageTest) : public testkit::MachineTest {
 protected:
  void Answer(DWORD session, int answer, const char* kind = "wtsmessage") {
    winplat::AgentRule rule;
    rule.kind = kind;
    rule.session = session;
    rule.caption = u"Orbell";
    rule.answer = answer;
    winplat::AddAgentRule(rule);
  }
  std::vector<winplat::UiLogEntry> Shown(const std::string& kind) {
    std::vector<winplat::UiLogEntry> shown;
    for (auto& e : winplat::ReadUiLog())
      if (e.kind == kind) shown.push_back(e);
    return shown;
  }
};

TEST_F(MODEL_SUITE(SessionMessageTest), EveryActiveSessionIsAskedAndTheLastAnswerCounts) {
  winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
  winplat::SetMachineSetting("sessions", "1", "Console,Active,User");
  winplat::SetMachineSetting("sessions", "2", "RDP-Tcp#0,Active,Guest");
  winplat::SetMachineSetting("sessions", "3", "RDP-Tcp#1,Disconnected,Guest");
  Answer(1, kIdNo);
  Answer(2, kIdYes);
  EXPECT_EQ(ShowMessageInSessionsW(u"Tape end", u"Orbell", kYesNo, 30), kIdYes);
  auto shown = Shown("wtsmessage");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].session, 1u);
  EXPECT_EQ(shown[1].session, 2u);
  EXPECT_EQ(shown[0].caption, u"Orbell");
  EXPECT_EQ(shown[0].text, u"Tape end");
  EXPECT_EQ(shown[0].style, kYesNo);
  EXPECT_EQ(Shown("messagebox").size(), 0u);
}

TEST_F(MODEL_SUITE(SessionMessageTest), WithoutWaitingTheAnswerIsAsynchronous) {
  Answer(1, kIdNo);
  EXPECT_EQ(ShowMessageInSessionsW(u"Printing", u"Orbell", 0, 0xFFFFFFFF), kIdAsync);
  EXPECT_EQ(ShowMessageInSessionsA("Printing", "Orbell", 0, 0xFFFFFFFF), kIdAsync);
}

TEST_F(MODEL_SUITE(SessionMessageTest), NobodyAnsweringGivesTheTimeout) {
  winplat::SetTimeScale(1000);
  winplat::AgentRule silent;
  silent.kind = "wtsmessage";
  silent.answer = std::nullopt;
  winplat::AddAgentRule(silent);
  EXPECT_EQ(ShowMessageInSessionsW(u"Cover open", u"Orbell", kYesNo, 30), kIdTimeout);
}

TEST_F(MODEL_SUITE(SessionMessageTest), BeforeXpAPlainMessageBox) {
  winplat::SetMachineSetting("os", "MajorVersion", "5");
  winplat::SetMachineSetting("os", "MinorVersion", "0");
  Answer(1, kIdYes, "messagebox");
  EXPECT_EQ(ShowMessageInSessionsA("Tape end", "Orbell", kYesNo, 30), kIdYes);
  auto boxes = Shown("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Tape end");
  EXPECT_EQ(Shown("wtsmessage").size(), 0u);
}

class MODEL_SUITE(SecurityAttributesTest) : public testkit::MachineTest {};

struct Ace {
  std::string sid;
  uint32_t mask;
};

// The DACL of a self-relative descriptor, read by its documented layout.
std::vector<Ace> DaclOf(const uint8_t* sd, uint16_t* control) {
  std::memcpy(control, sd + 2, 2);
  uint32_t daclOffset;
  std::memcpy(&daclOffset, sd + 16, 4);
  std::vector<Ace> aces;
  if (!daclOffset) return aces;
  const uint8_t* acl = sd + daclOffset;
  uint16_t count;
  std::memcpy(&count, acl + 4, 2);
  const uint8_t* ace = acl + 8;
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t size;
    std::memcpy(&size, ace + 2, 2);
    EXPECT_EQ(ace[0], 0) << "ACCESS_ALLOWED_ACE_TYPE";
    uint32_t mask;
    std::memcpy(&mask, ace + 4, 4);
    LPWSTR text = nullptr;
    EXPECT_TRUE(ConvertSidToStringSidW(const_cast<uint8_t*>(ace + 8), &text));
    aces.push_back({testkit::u8(text ? text : u""), mask});
    LocalFree(text);
    ace += size;
  }
  return aces;
}

TEST_F(MODEL_SUITE(SecurityAttributesTest), SystemAdministratorsAndUsersOnlyAndNotInherited) {
  SECURITY_ATTRIBUTES sa{};
  sa.bInheritHandle = TRUE;
  ASSERT_EQ(InitSecurityAttributes(&sa), 1);
  EXPECT_EQ(sa.nLength, 24u);
  EXPECT_EQ(sa.bInheritHandle, FALSE);
  ASSERT_NE(sa.lpSecurityDescriptor, nullptr);
  uint16_t control = 0;
  std::vector<Ace> aces = DaclOf(static_cast<const uint8_t*>(sa.lpSecurityDescriptor), &control);
  EXPECT_NE(control & 0x0004, 0) << "SE_DACL_PRESENT";
  EXPECT_NE(control & 0x1000, 0) << "SE_DACL_PROTECTED";
  ASSERT_EQ(aces.size(), 3u);
  EXPECT_EQ(aces[0].sid, "S-1-5-18");
  EXPECT_EQ(aces[0].mask, 0x10000000u);  // GENERIC_ALL
  EXPECT_EQ(aces[1].sid, "S-1-5-32-544");
  EXPECT_EQ(aces[1].mask, 0x10000000u);
  EXPECT_EQ(aces[2].sid, "S-1-5-11");
  EXPECT_EQ(aces[2].mask, 0x80000000u | 0x40000000u | 0x20000000u);  // GENERIC_READ | WRITE | EXECUTE
  for (const Ace& a : aces) EXPECT_NE(a.sid, "S-1-1-0") << "Everyone";
  FreeSecurityAttributes(&sa);
  EXPECT_EQ(sa.lpSecurityDescriptor, nullptr);
  EXPECT_EQ(InitSecurityAttributes(nullptr), 0);
}

class MODEL_SUITE(ClusterServerTest) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(ClusterServerTest), ClusterServersAreKnownByTheirServerType) {
  winplat::SetMachineSetting("servers", "PRINTHUB", "0x01001003");
  winplat::SetMachineSetting("servers", "VIRTUALHUB", "0x04000003");
  winplat::SetMachineSetting("servers", "FILEHUB", "0x00001003");
  struct Case {
    const char16_t* name;
    int cluster;
  } cases[] = {
      {u"\\\\PRINTHUB\\Label", 1},
      {u"\\\\VIRTUALHUB\\Label", 1},
      {u"\\\\PRINTHUB", 1},
      {u"\\\\FILEHUB\\Label", 0},
      {u"\\\\NOWHERE\\Label", 0},
      {u"\\PRINTHUB\\Label", 0},  // one backslash: no server part
      {u"Label", 0},
      {nullptr, 0},  // this machine, a workstation
  };
  for (const Case& c : cases) EXPECT_EQ(IsClusterServer(c.name), c.cluster) << testkit::u8(c.name ? c.name : u"(null)");
  winplat::SetMachineSetting("machine", "ServerType", "0x01000003");
  EXPECT_EQ(IsClusterServer(nullptr), 1);
  // A cluster printer's spool directory needs the cluster library, which this machine lacks.
  WCHAR buffer[MAX_PATH];
  DWORD size = sizeof(buffer);
  EXPECT_EQ(GetPrinterSpoolDirectory(u"\\\\PRINTHUB\\Label", buffer, &size), 0);
  size = sizeof(buffer);
  EXPECT_EQ(GetPrinterSpoolDirectory(u"\\\\FILEHUB\\Label", buffer, &size), 1);  // the local form
}

}  // namespace
