#include "broker_fixture.h"

#include <winplat/control.h>
#include <winplat/process_control.h>
#include <winsvc.h>

#include <cstring>
#include <filesystem>

#include "optionui/runtime/ou_sock.h"
#include "testkit/services.h"
#include "testkit/strings.h"

namespace brokertest {
namespace {

constexpr WCHAR kServiceName[] = u"ZpsOuService";
constexpr WCHAR kEchoStop[] = u"Global\\BrokerTest.EchoStop";

bool Await(const std::u16string& name) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  bool set = WaitForSingleObject(event, kProcessWaitMs) == WAIT_OBJECT_0;
  CloseHandle(event);
  return set;
}

bool AwaitState(SC_HANDLE service, DWORD state) { return testkit::await_service_state(service, state, kProcessWaitMs); }

void StopAndDeleteService() { testkit::stop_and_delete_service(kServiceName, kProcessWaitMs); }

std::vector<BYTE> ReadAnswer(HANDLE pipe) {
  std::vector<BYTE> answer(2 * OU_MAX_REQUEST);
  DWORD got = 0;
  if (!CouRecvData(pipe, answer.data(), static_cast<DWORD>(answer.size()), &got)) return {};
  answer.resize(got);
  return answer;
}

}  // namespace

std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i + static_cast<size_t>(seed)) % 251 + 1);
  return s;
}

std::u16string Wide(const std::string& s) { return testkit::u16(s); }
std::string Narrow(const std::u16string& s) { return testkit::u8(s); }

std::u16string InstallBroker(std::u16string_view folder) { return testkit::install_program(BROKER_PROGRAM, folder); }

std::vector<BYTE> Request(DWORD command, const std::u16string& server, const std::string& payload, DWORD capacity,
                          bool post) {
  std::vector<BYTE> bytes(sizeof(OU_MSG_HEADER) + payload.size());
  OU_MSG_HEADER h;
  CouInitMsgHeader(&h);
  h.command = command;
  h.processId = GetCurrentProcessId();
  h.postFlag = post ? 1 : 0;
  lstrcpynW(h.serverName, server.c_str(), OU_SERVER_NAME_CHARS);
  h.flags = 1;
  h.timeout = 0xFFFFFFFFu;
  h.replyCapacity = capacity;
  std::memcpy(bytes.data(), &h, sizeof(h));
  std::memcpy(bytes.data() + sizeof(h), payload.data(), payload.size());
  return bytes;
}

std::vector<BYTE> PipeExchange(const std::vector<BYTE>& request) {
  HANDLE pipe = CouConnectToServer(nullptr, kBrokerPipe);
  if (pipe == INVALID_HANDLE_VALUE) return {};
  std::vector<BYTE> answer;
  if (CouSendData(pipe, request.data(), static_cast<DWORD>(request.size()))) answer = ReadAnswer(pipe);
  CloseHandle(pipe);
  return answer;
}

std::vector<BYTE> TcpExchange(const std::vector<BYTE>& request) {
  SOCKET s = CouSockConnectToServer(u"127.0.0.1", OU_SOCK_PORT);
  if (s == INVALID_SOCKET) return {};
  std::vector<BYTE> answer(2 * OU_MAX_REQUEST);
  OU_SOCK_MSG_HEADER frame{};
  DWORD got = 0;
  if (CouSockSend(s, &frame, request.data(), static_cast<DWORD>(request.size())) &&
      CouSockRecv(s, answer.data(), static_cast<DWORD>(answer.size()), &got))
    answer.resize(got);
  else
    answer.clear();
  closesocket(s);
  return answer;
}

DWORD StatusOf(const std::vector<BYTE>& reply) {
  if (reply.size() < kReplyHeader) return 0xDEADDEADu;
  DWORD status = 0;
  std::memcpy(&status, reply.data() + offsetof(OU_SERVER_REGISTER_RESPONSE, status), sizeof(status));
  return status;
}

std::string PayloadOf(const std::vector<BYTE>& reply) {
  if (reply.size() < kReplyHeader) return {};
  return std::string(reinterpret_cast<const char*>(reply.data()) + kReplyHeader, reply.size() - kReplyHeader);
}

std::u16string InstallSelf() {
  return testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(), u"C:\\Tests",
                                  u"broker_tests.exe");
}

testkit::Process StartChildAs(const std::u16string& self, const char* user, DWORD session, const std::string& child,
                              const std::vector<std::string>& args) {
  std::u16string command = u"\"" + self + u"\" --testkit-child=" + Wide(child);
  for (const std::string& arg : args) command += u" \"" + Wide(arg) + u"\"";
  HANDLE token = winplat::CreateSessionToken(user, session);
  testkit::StartOptions options;
  options.token = token;
  testkit::Process process = testkit::start_process(command, options);
  CloseHandle(token);
  return process;
}

void UseThreeSessions() {
  winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
  winplat::SetMachineSetting("sessions", "1", "Console,Active,User");
  winplat::SetMachineSetting("sessions", "2", "RDP-Tcp#0,Active,Alice");
}

// Pipe files are named "n_" + the upper-case name with every other byte as %XX.
std::vector<std::u16string> BrokerTest::PrivatePipes() const {
  constexpr std::string_view kPrefix = "n_ZPSOUSRV%2E";
  std::vector<std::u16string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root() / "run" / "pipes")) {
    std::string stem = entry.path().filename().string();
    if (entry.path().extension() != ".pipe" || stem.rfind(kPrefix, 0) != 0) continue;
    stem = entry.path().stem().string().substr(2);
    std::string name;
    for (size_t i = 0; i < stem.size(); ++i) {
      if (stem[i] == '%' && i + 2 < stem.size()) {
        name += static_cast<char>(std::stoi(stem.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        name += stem[i];
      }
    }
    names.push_back(Wide(name));
  }
  return names;
}

void BrokerTest::SetUp() {
  testkit::MachineTest::SetUp();
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_TRUE(CouInitLibrary());
  echoStop_ = CreateEventW(nullptr, TRUE, FALSE, kEchoStop);
  program_ = InstallBroker();
  ASSERT_FALSE(program_.empty());
}

void BrokerTest::TearDown() {
  StopEchoes();
  if (service_) StopAndDeleteService();
  if (console_) {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleStop");
    SetEvent(stop);
    EXPECT_EQ(console_.finish(kProcessWaitMs), 0u);
    CloseHandle(stop);
  }
  CloseHandle(echoStop_);
  WSACleanup();
  testkit::MachineTest::TearDown();
}

void BrokerTest::StartBrokerService() {
  testkit::create_and_start_service(kServiceName, u"Orbell Series Driver Option UI Manager", u"\"" + program_ + u"\"",
                                    kProcessWaitMs, &service_);
}

void BrokerTest::StartBrokerConsole() {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleReady");
  console_ = testkit::start_process(u"\"" + program_ + u"\" -console");
  ASSERT_TRUE(console_) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(ready, kProcessWaitMs), WAIT_OBJECT_0) << "the broker did not listen";
  CloseHandle(ready);
}

bool BrokerTest::StopBrokerService() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  SC_HANDLE service = manager ? OpenServiceW(manager, kServiceName, SERVICE_ALL_ACCESS) : nullptr;
  SERVICE_STATUS status{};
  bool stopped =
      service && ControlService(service, SERVICE_CONTROL_STOP, &status) && AwaitState(service, SERVICE_STOPPED);
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  return stopped;
}

int BrokerTest::StartEcho(const std::string& name, bool fastClock) {
  ResetEvent(echoStop_);
  std::vector<std::string> args{name};
  if (fastClock) args.emplace_back("fast");
  echoes_.push_back(testkit::start_child("echo_server", args));
  EXPECT_TRUE(Await(u"Global\\BrokerTest.Ready." + Wide(name))) << "echo server " << name << " did not register";
  return echoes_.back().pid;
}

void BrokerTest::KillEcho(int pid) {
  HANDLE echo = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(echo, nullptr);
  EXPECT_TRUE(TerminateProcess(echo, 1));
  CloseHandle(echo);
  for (auto it = echoes_.begin(); it != echoes_.end(); ++it) {
    if (it->pid != pid) continue;
    EXPECT_NE(it->wait(), 0);
    echoes_.erase(it);
    return;
  }
}

void BrokerTest::StopEchoes() {
  SetEvent(echoStop_);
  for (auto& child : echoes_) EXPECT_EQ(child.wait(), 0);
  echoes_.clear();
}

}  // namespace brokertest
