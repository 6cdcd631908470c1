// Headless message boxes: the scripted user's rules, default buttons, the ui.log record, and a rule
// written by one process answering a box shown by another.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>
#include <winuser.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"
#include "testkit/ui_agent.h"

using testkit::u16;
using testkit::u8;

static_assert(MB_OK == 0 && MB_OKCANCEL == 1 && MB_ABORTRETRYIGNORE == 2 && MB_YESNOCANCEL == 3 && MB_YESNO == 4 &&
              MB_RETRYCANCEL == 5 && MB_CANCELTRYCONTINUE == 6);
static_assert(MB_ICONHAND == 0x10 && MB_ICONQUESTION == 0x20 && MB_ICONEXCLAMATION == 0x30 && MB_ICONASTERISK == 0x40);
static_assert(MB_DEFBUTTON2 == 0x100 && MB_DEFBUTTON3 == 0x200 && MB_DEFBUTTON4 == 0x300 && MB_SYSTEMMODAL == 0x1000 &&
              MB_TASKMODAL == 0x2000 && MB_SETFOREGROUND == 0x10000 && MB_TOPMOST == 0x40000 &&
              MB_SERVICE_NOTIFICATION == 0x200000);
static_assert(IDOK == 1 && IDCANCEL == 2 && IDABORT == 3 && IDRETRY == 4 && IDIGNORE == 5 && IDYES == 6 && IDNO == 7 &&
              IDTRYAGAIN == 10 && IDCONTINUE == 11 && IDTIMEOUT == 32000);

namespace {

class MessageBoxTest : public testkit::MachineTest {};

}  // namespace

TEST_F(MessageBoxTest, UnansweredBoxesTakeTheirDefaultButton) {
  struct Case {
    UINT style;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_DEFBUTTON4, IDOK},  // fewer buttons than the default names: the first
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, IDCANCEL},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", c.style), c.answer) << c.style;
  auto log = testkit::UiLogOf("messagebox");
  ASSERT_EQ(log.size(), std::size(cases));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].style, cases[i].style) << i;
    EXPECT_EQ(log[i].answer, cases[i].answer) << i;
    EXPECT_EQ(log[i].by, "default") << i;
  }
}

TEST_F(MessageBoxTest, RuleAnswersAndTheUiLogRecordsTheBox) {
  int rule = testkit::AnswerBox(u"replace the tape", IDNO, 1);
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the tape cassette?", u"ORBELL VT-M3100", MB_YESNO | MB_ICONQUESTION), IDNO);
  // The rule answered once; the next box falls to its default button.
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the tape cassette?", u"ORBELL VT-M3100", MB_YESNO | MB_ICONQUESTION), IDYES);

  auto log = testkit::UiLogOf("messagebox");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].caption, u"ORBELL VT-M3100");
  EXPECT_EQ(log[0].text, u"Replace the tape cassette?");
  EXPECT_EQ(log[0].style, 0x24u);
  EXPECT_EQ(log[0].fields["style"], "0x00000024");
  EXPECT_EQ(log[0].answer, IDNO);
  EXPECT_EQ(log[0].fields["answer"], "7 (IDNO)");
  EXPECT_EQ(log[0].by, "rule " + std::to_string(rule));
  EXPECT_EQ(log[0].pid, GetCurrentProcessId());
  EXPECT_EQ(log[0].session, 1u);
  EXPECT_EQ(log[0].time.size(), std::string("2024-05-01 12:34:56.789").size());
  EXPECT_EQ(log[1].by, "default");

  auto rules = winplat::AgentRules();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].used, 1u);
}

TEST_F(MessageBoxTest, PatternsMatchTextAndCaptionWithoutCase) {
  struct Case {
    const char* caption_pattern;
    const char* text_pattern;
    const char* caption;
    const char* text;
    bool matches;
  } cases[] = {
      {"*", "tape", "Printer", "The tape is empty.", true},    // substring
      {"*", "TAPE", "Printer", "The tape is empty.", true},    // without case
      {"*", "tape*", "Printer", "The tape is empty.", false},  // a wildcard pattern covers the whole text
      {"*", "*tape*", "Printer", "The tape is empty.", true},
      {"*", "The ?ape is empty.", "Printer", "The tape is empty.", true},
      {"*", "Line one*line two", "Printer", "Line one\r\nLine two", true},  // '*' spans the line break
      {"ORBELL*", "*", "ORBELL VT-M220", "Anything", true},
      {"ORBELL*", "*", "Other printer", "Anything", false},
      {"*", "テープ", "プリンター", "テープがありません", true},
      {"*", "cover", "Printer", "The tape is empty.", false},
  };
  for (const auto& c : cases) {
    winplat::ClearAgentRules();
    winplat::AgentRule rule;
    rule.caption = u16(c.caption_pattern);
    rule.text = u16(c.text_pattern);
    rule.answer = IDCANCEL;
    winplat::AddAgentRule(rule);
    int answer = MessageBoxW(nullptr, u16(c.text).c_str(), u16(c.caption).c_str(), MB_OKCANCEL);
    EXPECT_EQ(answer, c.matches ? IDCANCEL : IDOK) << c.caption_pattern << " / " << c.text_pattern;
  }
}

TEST_F(MessageBoxTest, RuleOnlyAnswersWithAButtonOfTheBoxAndBySession) {
  testkit::AnswerBox(u"Continue?", IDYES);  // not a button of MB_OKCANCEL
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Setup", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  winplat::AgentRule other_session;
  other_session.session = 2;
  other_session.answer = IDCANCEL;
  winplat::AddAgentRule(other_session);
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Setup", MB_OKCANCEL), IDOK);  // this process is in session 1
  EXPECT_EQ(MessageBoxW(nullptr, u"Continue?", u"Setup", MB_YESNO | MB_DEFBUTTON2), IDYES);
}

TEST_F(MessageBoxTest, InvalidStyleNullCaptionAndAnsiText) {
  SetLastError(0);
  EXPECT_EQ(MessageBoxW(nullptr, u"Text", u"Caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));

  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK), IDOK);
  // "テープ" in code page 932, the machine's ANSI code page.
  EXPECT_EQ(MessageBoxA(nullptr, "\x83\x65\x81\x5B\x83\x76", "Tape", MB_OK), IDOK);
  auto log = testkit::UiLogOf("messagebox");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].caption, u"Error");
  EXPECT_EQ(log[0].text, u"");
  EXPECT_EQ(log[1].text, u"テープ");
}

TEST_F(MessageBoxTest, TimeoutBoxEndsWhenNobodyAnswers) {
  testkit::IgnoreBox(u"Waiting");
  EXPECT_EQ(MessageBoxTimeoutW(nullptr, u"Waiting for the printer", u"Print", MB_OKCANCEL, 0, 20), MB_TIMEDOUT);
  // Without a time-out nobody answering would hang: the default button closes it.
  EXPECT_EQ(MessageBoxW(nullptr, u"Waiting for the printer", u"Print", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  auto log = testkit::UiLogOf("messagebox");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].by, "timeout");
  EXPECT_EQ(log[0].answer, IDTIMEOUT);
  EXPECT_EQ(log[1].by, "default");
}

TEST_F(MessageBoxTest, HandWrittenRulesFileKeepsItsCommentsAndCountsUses) {
  std::filesystem::create_directories(root() / "ui");
  std::ofstream(root() / "ui" / "agent.rules") << "; written by a person\n"
                                                  "[rule]\n"
                                                  "kind=messagebox\n"
                                                  "caption=Driver setup\n"
                                                  "text=*restart*\n"
                                                  "answer=IDNO\n"
                                                  "times=2\n"
                                                  "[rule]\n"
                                                  "answer=IDRETRY\n";
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(MessageBoxW(nullptr, u"Please restart Windows.", u"Driver setup", MB_YESNO), i < 2 ? IDNO : IDYES) << i;
  EXPECT_EQ(MessageBoxW(nullptr, u"The port is busy.", u"Print", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);

  std::stringstream text;
  text << std::ifstream(root() / "ui" / "agent.rules").rdbuf();
  EXPECT_NE(text.str().find("; written by a person\n"), std::string::npos);
  EXPECT_NE(text.str().find("used=2\n"), std::string::npos);
  auto log = testkit::UiLogOf("messagebox");
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].by, "rule 1");
  EXPECT_EQ(log[2].by, "default");
  EXPECT_EQ(log[3].by, "rule 2");
}

TEST_F(MessageBoxTest, RuleFromThisProcessAnswersABoxOfAChildProcess) {
  testkit::AnswerBox(u"paper jam", IDRETRY);
  auto child = testkit::start_child("show_box");
  int child_pid = child.pid;
  EXPECT_EQ(child.wait(), IDRETRY);
  auto entry = testkit::UiLogEntryFor(u"paper jam");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->pid, static_cast<DWORD>(child_pid));
  EXPECT_EQ(entry->by, "rule 1");
}

TESTKIT_CHILD(show_box) {
  return MessageBoxW(nullptr, u"Clear the paper jam and retry.", u"ORBELL VT-M220", MB_RETRYCANCEL | MB_DEFBUTTON2);
}
