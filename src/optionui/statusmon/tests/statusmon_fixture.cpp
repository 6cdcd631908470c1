/*
 * Runs the status monitor as a separate process and exchanges one LMUI_COMMAND for one LMUI_RESULT
 * at a time over a runtime session. StartServing has to come before Send or Close, because it
 * fills the shared process_ and session_. Close ends the program by command, while TearDown
 * releases the session and stops a process that is still running.
 */
#include "statusmon_fixture.h"

#include <chrono>
#include <thread>

namespace statusmontest {

LMUI_COMMAND Command(DWORD code) {
  LMUI_COMMAND c{};
  c.code = code;
  return c;
}

void SetTitle(LMUI_COMMAND& c, std::u16string_view title) {
  // Zeroing first removes the rest of a longer earlier title and supplies the terminator, as long
  // as the new title is shorter than the field.
  ZeroMemory(c.head.title, sizeof c.head.title);
  CopyMemory(c.head.title, title.data(), title.size() * sizeof(WCHAR));
}

void SetText(LMUI_COMMAND& c, std::u16string_view text) {
  ZeroMemory(c.body.text, sizeof c.body.text);
  CopyMemory(c.body.text, text.data(), text.size() * sizeof(WCHAR));
}

void StatusMonitorTest::SetUp() {
  brokertest::BrokerTest::SetUp();
  StartBrokerConsole();
  monitor_ = testkit::install_program(STATUS_MONITOR, brokertest::kProgramFolder);
  ASSERT_FALSE(monitor_.empty());
}

void StatusMonitorTest::TearDown() {
  if (session_) RtouCloseSession(session_);
  // A wait of 0 only polls, so a process that has already ended is left alone.
  if (process_ && process_.finish(0) == STILL_ACTIVE) {
    TerminateProcess(process_.handle(), 1);
    process_.finish();
  }
  brokertest::BrokerTest::TearDown();
}

testkit::Process StatusMonitorTest::StartMonitor(const std::u16string& command_line) {
  testkit::StartOptions options;
  // The program path is passed separately, so the command line holds nothing but the caller's
  // text.
  options.application = monitor_.c_str();
  return testkit::start_process(command_line, options);
}

void StatusMonitorTest::StartServing() {
  process_ = StartMonitor(kServer);
  ASSERT_TRUE(process_) << GetLastError();
  // The language monitor's first probe, repeated until the server has registered.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(brokertest::kProcessWaitMs);
  LMUI_COMMAND ping = Command(LMUI_CMD_PING);
  LMUI_RESULT answer{};
  DWORD got = 0;
  // The loop also stops when the process ends early, instead of waiting out the full time.
  while (std::chrono::steady_clock::now() < until && process_.finish(0) == STILL_ACTIVE) {
    session_ = RtouOpenSessionByAddrW(kServer, 1, nullptr, u"User");
    if (session_ && RtouSendMessage(session_, &ping, sizeof ping, &answer, sizeof answer, &got)) break;
    if (session_) RtouCloseSession(session_);
    // Reset so that the check after the loop and TearDown never see a closed session.
    session_ = nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(session_, nullptr) << "the status monitor did not serve: runtime error " << RtouGetLastError();
  ASSERT_EQ(answer.result, 1u);
}

bool StatusMonitorTest::Send(const LMUI_COMMAND& c, LMUI_RESULT& answer, DWORD length) {
  ZeroMemory(&answer, sizeof answer);
  DWORD got = 0;
  // On failure the answer stays all zero from the clearing above.
  if (!RtouSendMessage(session_, &c, length, &answer, sizeof answer, &got)) return false;
  EXPECT_EQ(got, sizeof answer);
  return true;
}

LMUI_RESULT StatusMonitorTest::Send(const LMUI_COMMAND& c) {
  LMUI_RESULT answer{};
  EXPECT_TRUE(Send(c, answer)) << "command " << c.code << ": no answer";
  return answer;
}

void StatusMonitorTest::Close() {
  LMUI_RESULT answer = Send(Command(LMUI_CMD_CLOSE));
  EXPECT_EQ(answer.result, 1u);
  EXPECT_EQ(process_.finish(brokertest::kProcessWaitMs), 0u);
}

}  // namespace statusmontest
