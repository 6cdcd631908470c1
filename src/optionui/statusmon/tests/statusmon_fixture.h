// The status monitor as the language monitor meets it: the broker running in the test's machine, the
// real ORBM310S.exe / ORBM220S.exe started with a server name as its whole command line, and commands
// sent as LMUI_COMMAND bytes over an Option UI session.
#pragma once
#include <string>

#include "broker_fixture.h"
#include "common/lm_records.h"
#include "optionui/runtime/ou_session.h"

namespace statusmontest {

inline constexpr WCHAR kServer[] = u"Orbell Test UI:2026122708000001";

// A command with its code; texts and values set by the helpers.
LMUI_COMMAND Command(DWORD code);
void SetTitle(LMUI_COMMAND& c, std::u16string_view title);
void SetText(LMUI_COMMAND& c, std::u16string_view text);

class StatusMonitorTest : public brokertest::BrokerTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the status monitor with `command_line` as its whole command line.
  testkit::Process StartMonitor(const std::u16string& command_line);
  // Starts it for kServer and opens the session once it answers the probe.
  void StartServing();
  // One command, its first `length` bytes sent; false when no answer came.
  bool Send(const LMUI_COMMAND& c, LMUI_RESULT& answer, DWORD length = sizeof(LMUI_COMMAND));
  LMUI_RESULT Send(const LMUI_COMMAND& c);
  // Sends LMUI_CMD_CLOSE and waits for the process to end.
  void Close();

  std::u16string monitor_;
  testkit::Process process_;
  POU_SESSION_INFO session_ = nullptr;
};

}  // namespace statusmontest
