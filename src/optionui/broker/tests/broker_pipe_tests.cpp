// Who may serve behind the broker pipe's name and what a registrant learns from the broker's
// connection: one broker per pipe, no instances from another account, identification only.
#include <gtest/gtest.h>
#include <winplat/process_control.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "broker_fixture.h"
#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/ou_server.h"

namespace {

constexpr WCHAR kBrokerPipePath[] = u"\\\\.\\pipe\\ZpsOuServiceORBELLSPipe";

}  // namespace

// Another account adding an instance of the broker pipe: exit code 0 when refused with access denied.
TESTKIT_CHILD(foreign_broker_instance) {
  HANDLE pipe = CreateNamedPipeW(kBrokerPipePath, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                 PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (pipe != INVALID_HANDLE_VALUE) {
    CloseHandle(pipe);
    return 1;
  }
  return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
}

namespace brokertest {
namespace {

DWORD ImpersonationLevel() {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return 0xFFFFFFFFu;
  DWORD level = 0xFFFFFFFFu, size = 0;
  GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof(level), &size);
  CloseHandle(token);
  return level;
}

// Waits (bounded) for an overlapped connect or read on `pipe`.
bool Await(HANDLE pipe, OVERLAPPED& o, BOOL started) {
  if (started) return true;
  DWORD error = GetLastError();
  if (error == ERROR_PIPE_CONNECTED) return true;
  if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return false;
  if (WaitForSingleObject(o.hEvent, kProcessWaitMs) != WAIT_OBJECT_0) return false;
  DWORD n = 0;
  return GetOverlappedResult(pipe, &o, &n, FALSE) || GetLastError() == ERROR_MORE_DATA;
}

class BrokerPipe : public BrokerTest {
 protected:
  void SetUp() override {
    BrokerTest::SetUp();
    StartBrokerConsole();
  }
};

TEST_F(BrokerPipe, ASecondBrokerOnThePipeDoesNotStart) {
  testkit::Process second = testkit::start_process(u"\"" + program_ + u"\" -console");
  ASSERT_TRUE(second);
  EXPECT_EQ(second.finish(kProcessWaitMs), 2u);
  EXPECT_EQ(CouCallServerProcEx(1), 0x0100u) << "the first broker no longer answers";
}

TEST_F(BrokerPipe, AnotherAccountCannotAddAnInstance) {
  std::u16string self = testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(),
                                                 u"C:\\Tests", u"broker_tests.exe");
  ASSERT_FALSE(self.empty());
  HANDLE token = winplat::CreateSessionToken("Guest", 2);
  ASSERT_NE(token, nullptr);
  testkit::StartOptions options;
  options.token = token;
  testkit::Process child =
      testkit::start_process(u"\"" + self + u"\" --testkit-child=foreign_broker_instance", options);
  ASSERT_TRUE(child) << GetLastError();
  EXPECT_EQ(child.finish(kProcessWaitMs), 0u);
  CloseHandle(token);
}

// This test is the registrant: it serves the private pipe the broker assigned, and impersonates the
// broker when the broker relays a request to it.
TEST_F(BrokerPipe, ARegistrantIdentifiesTheBrokerButCannotActAsIt) {
  std::vector<BYTE> reply = PipeExchange(Request(OU_MSG_CMD_REGISTER, u"ident"));
  ASSERT_EQ(StatusOf(reply), 0u);
  OU_SERVER_REGISTER_RESPONSE r;
  std::memcpy(&r, reply.data(), sizeof(r));
  std::u16string path = u"\\\\.\\pipe\\" + std::u16string(r.name);
  HANDLE pipe = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 8192, 8192, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread client([] { PipeExchange(Request(OU_MSG_CMD_MESSAGE, u"ident", "who", 64)); });

  OVERLAPPED o{};
  o.hEvent = event;
  ASSERT_TRUE(Await(pipe, o, ConnectNamedPipe(pipe, &o))) << "the broker did not connect";
  std::vector<BYTE> request(2 * OU_MAX_REQUEST);
  o = {};
  o.hEvent = event;
  ResetEvent(event);
  EXPECT_TRUE(Await(pipe, o, ReadFile(pipe, request.data(), static_cast<DWORD>(request.size()), nullptr, &o)));
  ASSERT_TRUE(ImpersonateNamedPipeClient(pipe));
  EXPECT_EQ(ImpersonationLevel(), static_cast<DWORD>(SecurityIdentification));
  RevertToSelf();
  DisconnectNamedPipe(pipe);  // the relayed request fails; the client's exchange ends
  client.join();
  CloseHandle(pipe);
  CloseHandle(event);
  PipeExchange(Request(OU_MSG_CMD_UNREGISTER, u"ident"));
}

}  // namespace
}  // namespace brokertest
