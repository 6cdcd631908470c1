// The session manager ("-uimanage") behind the broker: launch requests start only the package's
// status monitors from the manager's folder, only for the spooler's account or the session's user,
// and the manager ends on "Global\ZpsOuServiceStopEvent".
#include <gtest/gtest.h>
#include <winplat/process_control.h>

#include <cstring>
#include <filesystem>

#include "broker_fixture.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"
#include "testkit/files.h"

namespace brokertest {
namespace {

constexpr WCHAR kManager[] = u"ORBELLSManageWindow";
constexpr WCHAR kLaunched[] = u"Global\\BrokerTest.Launched";
constexpr size_t kRequestSize = 1028;
constexpr size_t kReplySize = 524;

std::vector<BYTE> LaunchRequest(DWORD code, const std::u16string& server, const std::u16string& program) {
  std::vector<BYTE> r(kRequestSize, 0);
  std::memcpy(r.data(), &code, 4);
  std::memcpy(r.data() + 4, server.data(), std::min<size_t>(server.size(), 255) * 2);
  std::memcpy(r.data() + 516, program.data(), std::min<size_t>(program.size(), 255) * 2);
  return r;
}

struct Answer {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD started = 0;
  std::u16string folder;
};

Answer Ask(const WCHAR* machine, const std::vector<BYTE>& request) {
  Answer a;
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(kManager, 1, machine, u"User");
  if (!session) {
    a.error = RtouGetLastError();
    return a;
  }
  BYTE reply[kReplySize] = {};
  DWORD length = 0;
  a.ok = RtouSendMessage(session, request.data(), kRequestSize, reply, kReplySize, &length);
  a.error = a.ok ? 0 : RtouGetLastError();
  if (a.ok && length == kReplySize) {
    std::memcpy(&a.started, reply, 4);
    a.folder = reinterpret_cast<const WCHAR*>(reply + 4);
  }
  RtouCloseSession(session);
  return a;
}

class Manager : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerConsole();
    ASSERT_FALSE(testkit::install_program(FAKE_STATUS_MONITOR, kProgramFolder, u"ORBM310S.exe").empty());
    launched_ = CreateEventW(nullptr, TRUE, FALSE, kLaunched);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
    manager_ = testkit::start_process(u"\"" + program_ + u"\" -uimanage");
    ASSERT_TRUE(manager_);
    AwaitRegistered();
  }
  void TearDown() override {
    SetEvent(stop_);
    if (manager_) {
      EXPECT_EQ(manager_.finish(kProcessWaitMs), 0u) << "the manager did not end on the stop event";
    }
    CloseHandle(stop_);
    CloseHandle(launched_);
    BrokerTest::TearDown();
  }
  // The broker counts live registrations (server procedure 2).
  void AwaitRegistered() {
    for (DWORD waited = 0; waited < kProcessWaitMs && CouCallServerProcEx(2) == 0; waited += 20) Sleep(20);
    ASSERT_EQ(CouCallServerProcEx(2), 1u);
  }
  testkit::Process manager_;
  HANDLE launched_ = nullptr;
  HANDLE stop_ = nullptr;
};

TEST_F(Manager, StartsOnlyThePackagesStatusMonitorsFromItsFolder) {
  const std::u16string name = u"ORBELL VT-M3100 UI:20261221203000000";
  struct Case {
    const char* what;
    DWORD code;
    std::u16string server;
    std::u16string program;
    DWORD started;
  };
  const Case cases[] = {
      {"plain name", 1, name, u"ORBM310S.exe", 1},
      {"own folder, other case", 1, name, u"c:\\program files\\orbell\\orbm310s.EXE", 1},
      {"other folder", 1, name, u"C:\\Windows\\ORBM310S.exe", 0},
      {"relative path", 1, name, u"..\\Orbell\\ORBM310S.exe", 0},
      {"not a status monitor", 1, name, u"cmd.exe", 0},
      {"not installed", 1, name, u"ORBM220S.exe", 0},
      {"empty server name", 1, u"", u"ORBM310S.exe", 0},
      {"server name too long", 1, std::u16string(65, u'n'), u"ORBM310S.exe", 0},
      {"quote in server name", 1, u"a\" -x", u"ORBM310S.exe", 0},
      {"unknown code", 2, name, u"ORBM310S.exe", 0},
  };
  for (const Case& c : cases) {
    ResetEvent(launched_);
    std::filesystem::remove(host(u"C:\\launched.txt"));
    Answer a = Ask(nullptr, LaunchRequest(c.code, c.server, c.program));
    ASSERT_TRUE(a.ok) << c.what << ": " << a.error;
    EXPECT_EQ(a.started, c.started) << c.what;
    if (!c.started) continue;
    EXPECT_FALSE(a.folder.empty()) << c.what;
    ASSERT_EQ(WaitForSingleObject(launched_, kProcessWaitMs), WAIT_OBJECT_0) << c.what;
    auto line = testkit::read_file(u"C:\\launched.txt");
    ASSERT_TRUE(line) << c.what;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(line->data()), line->size() / 2), c.server) << c.what;
  }
}

TEST_F(Manager, RequestsFromOtherMachinesAreRefused) {
  Answer a = Ask(u"127.0.0.1", LaunchRequest(1, u"remote UI", u"ORBM310S.exe"));
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace

// A client of the manager in another user's session: exit code 0 when the request was refused with
// ERROR_ACCESS_DENIED.
TESTKIT_CHILD(foreign_manage_client) {
  if (!CouInitLibrary()) return 10;
  Answer a = Ask(nullptr, LaunchRequest(1, u"foreign UI", u"ORBM310S.exe"));
  return !a.ok && a.error == ERROR_ACCESS_DENIED ? 0 : 20 + static_cast<int>(a.started);
}

namespace {

TEST_F(Manager, RequestsOfAnotherUserAreRefused) {
  std::u16string self = testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(),
                                                 u"C:\\Tests", u"broker_tests.exe");
  ASSERT_FALSE(self.empty());
  HANDLE token = winplat::CreateSessionToken("Guest", 2);
  ASSERT_NE(token, nullptr);
  testkit::StartOptions options;
  options.token = token;
  testkit::Process client = testkit::start_process(u"\"" + self + u"\" --testkit-child=foreign_manage_client", options);
  ASSERT_TRUE(client) << GetLastError();
  EXPECT_EQ(client.finish(kProcessWaitMs), 0u);
  CloseHandle(token);
  EXPECT_NE(WaitForSingleObject(launched_, 0), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace brokertest

// A local process that found the manager's private pipe (args: its name) and writes to it directly: a
// launch request as if relayed from another machine, then one with no address. Exit code 0 when both
// were refused with ERROR_ACCESS_DENIED, 1 when the pipe did not even open for it.
TESTKIT_CHILD(forge_private) {
  if (args.size() != 1 || !CouInitLibrary()) return 10;
  std::u16string path = u"\\\\.\\pipe\\" + brokertest::Wide(args[0]);
  HANDLE pipe = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 11;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  int code = 0;
  for (bool forgedAddress : {true, false}) {
    std::vector<BYTE> request = brokertest::Request(OU_MSG_CMD_MESSAGE, u"ORBELLSManageWindow", "", 524);
    std::vector<BYTE> launch = brokertest::LaunchRequest(1, u"forged UI", u"ORBM310S.exe");
    request.insert(request.end(), launch.begin(), launch.end());
    if (forgedAddress) {
      SOCKADDR_IN from{};
      from.sin_family = AF_INET;
      from.sin_port = htons(4000);
      from.sin_addr.s_addr = htonl(0x0A000009);  // 10.0.0.9
      std::memcpy(request.data() + offsetof(OU_MSG_HEADER, clientAddress), &from, sizeof(from));
      DWORD length = sizeof(from);
      std::memcpy(request.data() + offsetof(OU_MSG_HEADER, clientAddressLength), &length, 4);
    }
    std::vector<BYTE> answer(2 * OU_MAX_REQUEST);
    DWORD got = 0;
    if (!CouSendData(pipe, request.data(), static_cast<DWORD>(request.size())) ||
        !CouRecvData(pipe, answer.data(), static_cast<DWORD>(answer.size()), &got)) {
      code = 12;
      break;
    }
    answer.resize(got);
    if (brokertest::StatusOf(answer) != ERROR_ACCESS_DENIED) code = forgedAddress ? 13 : 14;
  }
  CloseHandle(pipe);
  return code;
}

namespace brokertest {
namespace {

// The manager's pipe serves the broker alone: neither its own account's other processes nor other
// accounts reach it directly, and nothing starts.
TEST_F(Manager, ItsPrivatePipeServesOnlyTheBroker) {
  std::vector<std::u16string> pipes = PrivatePipes();
  ASSERT_EQ(pipes.size(), 1u);
  std::u16string self = InstallSelf();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(testkit::run_child("forge_private", {Narrow(pipes[0])}), 0) << "a process of the manager's account";
  testkit::Process other = StartChildAs(self, "Guest", 1, "forge_private", {Narrow(pipes[0])});
  ASSERT_TRUE(other);
  EXPECT_EQ(other.finish(kProcessWaitMs), 1u) << "another account";
  EXPECT_NE(WaitForSingleObject(launched_, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(Ask(nullptr, LaunchRequest(1, u"real UI", u"ORBM310S.exe")).started) << "the broker's relay";
}

}  // namespace
}  // namespace brokertest

// Another interactive user beside the managers: exit code 0 when the stop event refuses all access but
// lets this user wait on it and set it.
TESTKIT_CHILD(stop_event_user) {
  constexpr WCHAR kStop[] = u"Global\\ZpsOuServiceStopEvent";
  HANDLE all = OpenEventW(EVENT_ALL_ACCESS, FALSE, kStop);
  if (all) {
    CloseHandle(all);
    return 1;
  }
  if (GetLastError() != ERROR_ACCESS_DENIED) return 2;
  HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, kStop);
  if (!event) return 3;
  int code = WaitForSingleObject(event, 0) != WAIT_TIMEOUT ? 4 : !SetEvent(event) ? 5
             : WaitForSingleObject(event, 0) != WAIT_OBJECT_0 ? 6 : 0;
  CloseHandle(event);
  return code;
}

namespace brokertest {
namespace {

// At log-on the manager can come up before the service's broker.
TEST_F(BrokerTest, ManagerStartedBeforeTheBrokerRegistersOnceItListens) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  testkit::Process manager = testkit::start_process(u"\"" + program_ + u"\" -uimanage");
  ASSERT_TRUE(manager);
  StartBrokerConsole();
  for (DWORD waited = 0; waited < kProcessWaitMs && CouCallServerProcEx(2) == 0; waited += 20) Sleep(20);
  EXPECT_EQ(CouCallServerProcEx(2), 1u);
  SetEvent(stop);
  EXPECT_EQ(manager.finish(kProcessWaitMs), 0u);
  CloseHandle(stop);
}

TEST_F(BrokerTest, ManagerWaitingForTheBrokerEndsOnTheStopEvent) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  testkit::Process manager = testkit::start_process(u"\"" + program_ + u"\" -uimanage");
  ASSERT_TRUE(manager);
  SetEvent(stop);
  EXPECT_EQ(manager.finish(kProcessWaitMs), 0u);
  CloseHandle(stop);
}

// Every user's manager waits on the one stop event; a second user may wait on it and set it, no more.
TEST_F(BrokerTest, EveryUsersManagerSharesTheStopEvent) {
  testkit::Process first = testkit::start_process(u"\"" + program_ + u"\" -uimanage");
  ASSERT_TRUE(first);
  HANDLE seen = nullptr;
  for (DWORD waited = 0; waited < kProcessWaitMs && !seen; waited += 20) {
    seen = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, u"Global\\ZpsOuServiceStopEvent");
    if (!seen) Sleep(20);
  }
  ASSERT_NE(seen, nullptr) << "the manager did not create the stop event";
  std::u16string self = testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(),
                                                 u"C:\\Tests", u"broker_tests.exe");
  UseThreeSessions();
  HANDLE token = winplat::CreateSessionToken("Alice", 2);
  ASSERT_NE(token, nullptr);
  testkit::StartOptions options;
  options.token = token;
  testkit::Process second = testkit::start_process(u"\"" + program_ + u"\" -uimanage", options);
  ASSERT_TRUE(second);
  EXPECT_EQ(WaitForSingleObject(second.handle(), 200), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the second user's manager ended before the stop event was set";
  testkit::Process user = testkit::start_process(u"\"" + self + u"\" --testkit-child=stop_event_user", options);
  ASSERT_TRUE(user);
  EXPECT_EQ(user.finish(kProcessWaitMs), 0u);
  SetEvent(seen);  // ends the managers also when the other user could not
  EXPECT_EQ(first.finish(kProcessWaitMs), 0u);
  EXPECT_EQ(second.finish(kProcessWaitMs), 0u);
  CloseHandle(token);
  CloseHandle(seen);
}

}  // namespace
}  // namespace brokertest
