#include "session_fixture.h"

#include <winplat/process_control.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "langmon/lm_model.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"
#include "testkit/files.h"

namespace lmtest {
namespace {

// The Global prefix puts the event in the namespace shared by all sessions, so a manager running
// in another session can open the same one.
constexpr WCHAR kManagerStop[] = u"Global\\ZpsOuServiceStopEvent";
constexpr WCHAR kTestFolder[] = u"C:\\lmtest";

// CREATE_ALWAYS empties an existing file, so a shorter text leaves no tail of the one before. A
// failed open ends this helper but not the test that called it.
void WriteMachineFile(std::u16string_view path, const void* data, size_t length) {
  HANDLE file = CreateFileW(std::u16string(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

// The name is cut to kLmPathChars - 1 characters, so the last one stays zero from the memset and
// the string is always terminated.
PortRecordBox::PortRecordBox(std::u16string_view driverName) : record(new LM_PORT_RECORD{}) {
  std::memset(record.get(), 0, sizeof(LM_PORT_RECORD));
  record->Signature = kLmRecordSignature;
  record->RecordSize = sizeof(LM_PORT_RECORD);
  std::memcpy(record->DriverName, driverName.data(),
              std::min<size_t>(driverName.size(), kLmPathChars - 1) * sizeof(WCHAR));
}

void SessionTest::SetUp() {
  brokertest::BrokerTest::SetUp();
  CreateDirectoryW(kTestFolder, nullptr);
  // Manual reset, so a single SetEvent releases every manager waiting on it and not just the
  // first.
  managerStop_ = CreateEventW(nullptr, TRUE, FALSE, kManagerStop);
}

// The order matters: the thread drops the test user's identity first, the managers are told to
// stop before the wait, and the base class is torn down once no process of this fixture is left
// running.
void SessionTest::TearDown() {
  Revert();
  SetEvent(managerStop_);  // also a manager the restart tool started
  if (manager_) {
    EXPECT_EQ(manager_.finish(brokertest::kProcessWaitMs), 0u) << "the manager did not end";
  }
  // finish(0) asks without waiting. A recorder that is still running is terminated, as the stop
  // event is signalled for managers, and the second finish waits until it is gone.
  if (recorder_ && recorder_.finish(0) == STILL_ACTIVE) {
    TerminateProcess(recorder_.handle(), 1);
    recorder_.finish();
  }
  CloseHandle(managerStop_);
  brokertest::BrokerTest::TearDown();
}

void SessionTest::StartManager() {
  manager_ = testkit::start_process(u"\"" + program_ + u"\" -uimanage");
  ASSERT_TRUE(manager_);
  // Polls every 20 ms until a manager answers or the time is up. The loop ends on any value but 0;
  // the check after it requires exactly 1.
  for (DWORD waited = 0; waited < brokertest::kProcessWaitMs && CouCallServerProcEx(2) == 0; waited += 20) Sleep(20);
  ASSERT_EQ(CouCallServerProcEx(2), 1u) << "the manager did not register";
}

void SessionTest::InstallInSystemFolder() {
  WCHAR system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  // Replaces the broker path, so a later StartManager would run the copy in the system folder.
  program_ = brokertest::InstallBroker(system);
  ASSERT_FALSE(program_.empty());
  ASSERT_FALSE(testkit::install_program(STATUS_MONITOR, system, kLmStatusMonitorProgram).empty());
  ASSERT_FALSE(testkit::install_program(RESTART_TOOL, system, u"ZPSOuRestart64A.exe").empty());
  ASSERT_FALSE(testkit::install_program(RUNTIME_LIBRARY, system, u"ZPSOUSUP64A.dll").empty());
}

void SessionTest::InstallRealStatusMonitor() {
  ASSERT_FALSE(testkit::install_program(STATUS_MONITOR, brokertest::kProgramFolder, kLmStatusMonitorProgram).empty());
}

void SessionTest::InstallFakeStatusMonitor(const std::string& mode) {
  ASSERT_FALSE(testkit::install_program(FAKE_STATUS_MONITOR, brokertest::kProgramFolder, kLmStatusMonitorProgram)
                   .empty());
  SetFakeMode(mode);
}

void SessionTest::SetFakeMode(const std::string& mode) {
  WriteMachineFile(u"C:\\lmtest\\monitor.mode", mode.data(), mode.size());
}

void SessionTest::InstallRestartTool(const std::string& code) {
  WCHAR system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  ASSERT_FALSE(testkit::install_program(FAKE_RESTART_TOOL, system, u"ZPSOuRestart64A.exe").empty());
  WriteMachineFile(u"C:\\lmtest\\restart.code", code.data(), code.size());
}

namespace {

// Reads UTF-16 text, two bytes to a character. Text after the last line feed is left out, so
// "a\nb" gives just "a", and a missing file gives an empty list.
std::vector<std::u16string> Lines(std::u16string_view path) {
  std::vector<std::u16string> runs;
  auto bytes = testkit::read_file(path);
  if (!bytes) return runs;
  std::u16string text(reinterpret_cast<const char16_t*>(bytes->data()), bytes->size() / 2);
  for (size_t start = 0, end; (end = text.find(u'\n', start)) != std::u16string::npos; start = end + 1)
    runs.push_back(text.substr(start, end - start));
  return runs;
}

}  // namespace

std::vector<std::u16string> SessionTest::RestartRuns() const { return Lines(u"C:\\lmtest\\restart.log"); }

// Each launch_ file holds one whole command line. The order is that of the folder listing, which
// need not be the order of the starts.
std::vector<std::u16string> SessionTest::Launches() const {
  std::vector<std::u16string> lines;
  for (const std::string& name : testkit::list_folder(kTestFolder)) {
    if (name.rfind("launch_", 0) != 0) continue;
    auto bytes = testkit::read_file(u"C:\\lmtest\\" + std::u16string(name.begin(), name.end()));
    if (bytes) lines.emplace_back(reinterpret_cast<const char16_t*>(bytes->data()), bytes->size() / 2);
  }
  return lines;
}

// Drops an earlier identity first, so its token is closed before token_ is overwritten. The new
// token is kept even if impersonating fails, and Revert closes it later.
void SessionTest::Impersonate(const char* user) {
  Revert();
  token_ = winplat::CreateSessionToken(user, 1);
  ASSERT_NE(token_, nullptr);
  ASSERT_TRUE(ImpersonateLoggedOnUser(token_)) << GetLastError();
}

// Does nothing without a token, which lets Impersonate and TearDown call it unconditionally.
void SessionTest::Revert() {
  if (!token_) return;
  RevertToSelf();
  CloseHandle(token_);
  token_ = nullptr;
}

HANDLE SessionTest::StartRecorder(const std::u16string& server) {
  fake_ = testkit::install_program(FAKE_STATUS_MONITOR, kTestFolder, u"recorder.exe");
  EXPECT_FALSE(fake_.empty());
  SetFakeMode("record");
  testkit::StartOptions options;
  options.application = fake_.c_str();
  recorder_ = testkit::start_process(server, options);
  EXPECT_TRUE(recorder_) << GetLastError();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(brokertest::kProcessWaitMs);
  LMUI_COMMAND ping{};
  ping.code = LMUI_CMD_PING;
  while (std::chrono::steady_clock::now() < until) {
    POU_SESSION_INFO session = RtouOpenSessionByAddrW(server.c_str(), 1, nullptr, nullptr);
    LMUI_RESULT answer{};
    DWORD got = 0;
    // An open session does not yet prove that the recorder serves, so the ping has to be answered
    // too. A session that fails it is closed before the next try; the one that passes stays open
    // and is the caller's to close.
    if (session && RtouSendMessage(session, &ping, sizeof ping, &answer, sizeof answer, &got)) return session;
    if (session) RtouCloseSession(session);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ADD_FAILURE() << "the recorder did not serve";
  return nullptr;
}

std::vector<std::vector<BYTE>> SessionTest::TakeCommands() {
  std::vector<std::vector<BYTE>> commands;
  auto bytes = testkit::read_file(u"C:\\lmtest\\commands.bin");
  // Deleting the file after reading it makes the next call return newer commands only.
  DeleteFileW(u"C:\\lmtest\\commands.bin");
  if (!bytes) return commands;
  // Each record is a 4-byte length followed by that many bytes: a length of 3 at offset 0 takes
  // bytes 4 to 6, and the next record starts at 7. A record that runs past the end of the file
  // stops the loop and is not returned.
  for (size_t at = 0; at + 4 <= bytes->size();) {
    DWORD length = 0;
    std::memcpy(&length, bytes->data() + at, 4);
    at += 4;
    if (at + length > bytes->size()) break;
    auto first = bytes->begin() + static_cast<std::ptrdiff_t>(at);
    commands.emplace_back(first, first + static_cast<std::ptrdiff_t>(length));
    at += length;
  }
  return commands;
}

void SessionTest::SetAnswer(const LMUI_RESULT& answer) {
  WriteMachineFile(u"C:\\lmtest\\answer.bin", &answer, sizeof answer);
}

}  // namespace lmtest
