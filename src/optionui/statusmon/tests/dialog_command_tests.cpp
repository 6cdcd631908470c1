// Commands that show dialogs, against the real program: the machine's scripted user (its dialog
// rules) answers them in the status monitor's process.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "statusmon_fixture.h"
#include "testkit/ui_agent.h"

namespace statusmontest {
namespace {

constexpr int kTapeCheck = 1001;
#if defined(ORBELL_MODEL_A)
constexpr bool kModelA = true;
#else
constexpr bool kModelA = false;
#endif

winplat::AgentRule DialogRule(int templ, std::optional<int> answer, std::vector<std::u16string> steps = {}) {
  winplat::AgentRule rule;
  rule.kind = "dialog";
  rule.dialog = u"#" + std::u16string(brokertest::Wide(std::to_string(templ)));
  rule.answer = answer;
  rule.steps = std::move(steps);
  return rule;
}

// The top-level window of that caption is gone within a bounded wait (its dialog ends on its own thread).
bool WindowGoes(const WCHAR* caption) {
  for (int i = 0; i < 500; ++i) {
    if (!FindWindowW(nullptr, caption)) return true;
    Sleep(10);
  }
  return false;
}

// The window comes to the front within a bounded wait (its worker raises it after the dialog is up).
bool BecomesForeground(HWND window) {
  for (int i = 0; i < 500; ++i) {
    if (GetForegroundWindow() == window) return true;
    Sleep(10);
  }
  return false;
}

std::vector<winplat::UiLogEntry> DialogsShown() { return testkit::UiLogOf("dialog"); }

class DialogCommands : public StatusMonitorTest {};

TEST_F(DialogCommands, TapeCheckTickedCarriesWhoAnswered) {
  struct Case {
    bool tick;
    int button;
    DWORD identity;
  };
  for (const Case& c : {Case{true, IDOK, 1}, Case{false, IDOK, 0}, Case{true, IDCANCEL, 1}}) {
    winplat::ClearAgentRules();
    // As a person: tick (or not), then press the button.
    std::vector<std::u16string> steps;
    if (c.tick) steps.push_back(u"check 2003");
    steps.push_back(c.button == IDOK ? u"click 1" : u"click 2");
    winplat::AddAgentRule(DialogRule(kTapeCheck, std::nullopt, steps));
    StartServing();
    LMUI_COMMAND command = Command(LMUI_CMD_CONFIRM_TAPE);
    SetTitle(command, u"VT-M Tape");
    command.body.params[0] = 263;
    command.body.params[1] = 262;
    LMUI_RESULT answer = Send(command);
    EXPECT_EQ(answer.result, 1u);
    EXPECT_EQ(answer.value, static_cast<DWORD>(c.button));
    EXPECT_EQ(answer.identityValid, c.identity);
    WCHAR computer[256] = {};
    DWORD size = 256;
    GetComputerNameW(computer, &size);
    EXPECT_EQ(std::u16string(answer.computerName), c.identity ? std::u16string(computer) : u"");
    EXPECT_EQ(answer.userName[0] != 0, c.identity == 1);
    Close();
    RtouCloseSession(session_);
    session_ = nullptr;
  }
  auto shown = DialogsShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].caption, u"VT-M Tape");
  EXPECT_NE(shown[0].text.find(u"24mm"), std::u16string::npos);
  EXPECT_NE(shown[0].text.find(u"18mm"), std::u16string::npos);
}

TEST_F(DialogCommands, CloseWithThePrintingDialogOpenEndsTheProgram) {
  winplat::AddAgentRule(DialogRule(1004, std::nullopt));
  StartServing();
  LMUI_COMMAND show = Command(LMUI_CMD_SHOW_PRINTING);
  SetTitle(show, u"Printing job 7");
  show.body.params[1] = 4;
  EXPECT_EQ(Send(show).result, 1u);
  LMUI_COMMAND enable = Command(LMUI_CMD_ENABLE_STOP);
  enable.head.values[0] = 1;
  EXPECT_EQ(Send(enable).result, 1u);
  LMUI_RESULT stop = Send(Command(LMUI_CMD_GET_STOP));
  EXPECT_EQ(stop.result, 1u);
  EXPECT_EQ(stop.value, 0u);
  EXPECT_EQ(Send(Command(LMUI_CMD_CLOSE)).result, 1u);
  EXPECT_EQ(process_.finish(3000), 0u) << "the program did not end soon after the close";
  auto shown = DialogsShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Printing job 7");
}

TEST_F(DialogCommands, TwoFeedsThenCloseClosesTheSecond) {
  winplat::AddAgentRule(DialogRule(1002, std::nullopt));
  winplat::AddAgentRule(DialogRule(1003, std::nullopt));
  StartServing();
  LMUI_COMMAND feed = Command(LMUI_CMD_SHOW_FEED);
  SetTitle(feed, u"Feed one");
  EXPECT_EQ(Send(feed).result, 1u);
  SetTitle(feed, u"Feed two");
  feed.body.params[0] = 1;  // feed and cut
  EXPECT_EQ(Send(feed).result, 1u);
  EXPECT_NE(FindWindowW(nullptr, u"Feed one"), nullptr);
  HWND second = FindWindowW(nullptr, u"Feed two");
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(BecomesForeground(second));  // raised by its worker's caption hook
  feed.body.params[1] = 1;  // close at once: the second dialog is the one named
  EXPECT_EQ(Send(feed).result, 1u);
  EXPECT_TRUE(WindowGoes(u"Feed two"));
  EXPECT_NE(FindWindowW(nullptr, u"Feed one"), nullptr);  // open until the program ends
  Close();
  auto shown = DialogsShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Feed two");
  EXPECT_EQ(shown[0].answer, 1);
  EXPECT_NE(shown[0].text.find(u"テープ送り＆カット実行中。"), std::u16string::npos);
}

TEST_F(DialogCommands, MessageBoxWhileAFeedIsOpenIsOwnedByIt) {
  winplat::AddAgentRule(DialogRule(1002, std::nullopt));
  winplat::AgentRule box;
  box.kind = "messagebox";
  box.text = u"Cut the tape?";
  box.answer = IDCANCEL;
  box.delay_ms = 2000;
  winplat::AddAgentRule(box);
  StartServing();
  LMUI_COMMAND feed = Command(LMUI_CMD_SHOW_FEED);
  SetTitle(feed, u"Feeding");
  EXPECT_EQ(Send(feed).result, 1u);
  LMUI_COMMAND ask = Command(LMUI_CMD_MESSAGE_BOX);
  SetTitle(ask, u"VT-M");
  SetText(ask, u"Cut the tape?");
  ask.style = MB_OKCANCEL;
  // While the box is up, the feed dialog is its owner: the box's modal run disables it.
  HWND feed_window = nullptr;
  BOOL feed_enabled = TRUE;
  std::thread look([&] {
    HWND shown = nullptr;
    for (int i = 0; i < 1000 && !shown; ++i, Sleep(5)) shown = FindWindowW(nullptr, u"VT-M");
    feed_window = FindWindowW(nullptr, u"Feeding");
    feed_enabled = IsWindowEnabled(feed_window);
  });
  LMUI_RESULT answer = Send(ask);
  look.join();
  EXPECT_NE(feed_window, nullptr);
  EXPECT_FALSE(feed_enabled);
  EXPECT_EQ(answer.result, 1u);
  EXPECT_EQ(answer.value, static_cast<DWORD>(IDCANCEL));
  Close();
  auto boxes = testkit::UiLogOf("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"VT-M");
}

// The two questions answer 1 for their resume button and 2 for Cancel; model B has no winder question.
TEST_F(DialogCommands, ResumeQuestionsAnswerWhatWasPressed) {
  struct Case {
    DWORD code;
    int templ;
    const char16_t* press;
    DWORD result, value;
  };
  const bool winder = kModelA;
  const Case cases[] = {
      {LMUI_CMD_CONFIRM_REPRINT, 1009, u"click 2014", 1, 1},
      {LMUI_CMD_CONFIRM_REPRINT, 1009, u"click 2", 1, 2},
      {LMUI_CMD_CONFIRM_WINDER, 1013, u"click 2018", winder ? 1u : 0u, winder ? 1u : 0u},
      {LMUI_CMD_CONFIRM_WINDER, 1013, u"click 2", winder ? 1u : 0u, winder ? 2u : 0u},
  };
  StartServing();
  for (const Case& c : cases) {
    winplat::ClearAgentRules();
    winplat::AddAgentRule(DialogRule(c.templ, std::nullopt, {c.press}));
    LMUI_COMMAND ask = Command(c.code);
    SetTitle(ask, u"Resume?");
    ask.body.params[0] = 3;
    LMUI_RESULT answer = Send(ask);
    EXPECT_EQ(answer.result, c.result) << c.code;
    EXPECT_EQ(answer.value, c.value) << c.code;
  }
  Close();
  auto shown = DialogsShown();
  ASSERT_EQ(shown.size(), winder ? 4u : 2u);
  EXPECT_NE(shown[0].text.find(u"   3ページ目から再開"), std::u16string::npos);
}

// Which template each progress command shows, as the program ends them.
TEST_F(DialogCommands, ProgressCommandsChooseTheirTemplates) {
  struct Case {
    DWORD code;
    const char16_t* title;
    const char16_t* templ;
    const char16_t* state;  // the printing dialog's state line, or nullptr
  };
  std::vector<Case> cases = {
      {LMUI_CMD_SHOW_CLEANING, u"Cleaning", u"#1010", nullptr},
      {LMUI_CMD_SHOW_PRINTING_EX, u"Printing ex", u"#1012", u"印刷中"},
      {LMUI_CMD_SHOW_PRINTING_ALT, u"Printing alt", u"#1012", u"印刷中"},  // after 24: still 1012
  };
  if (kModelA) cases.push_back({LMUI_CMD_SHOW_PRINTING_REVERSE, u"Printing rev", u"#1012", u"印刷中（逆順）"});
  winplat::AgentRule open;
  open.kind = "dialog";
  open.answer = std::nullopt;
  winplat::AddAgentRule(open);
  StartServing();
  for (const Case& c : cases) {
    LMUI_COMMAND show = Command(c.code);
    SetTitle(show, c.title);
    EXPECT_EQ(Send(show).result, 1u) << c.code;
    if (c.code == LMUI_CMD_SHOW_CLEANING) {
      show.body.params[1] = 1;  // close the cleaning dialog again
      EXPECT_EQ(Send(show).result, 1u);
      EXPECT_TRUE(WindowGoes(c.title));
    } else {
      // The stamping command closes printing first, waiting for the printing worker's end.
      EXPECT_EQ(Send(Command(LMUI_CMD_SHOW_DAKOKU_PRINT)).result, 1u);
      EXPECT_EQ(FindWindowW(nullptr, c.title), nullptr);
    }
  }
  Close();
  auto shown = DialogsShown();
  ASSERT_EQ(shown.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& entry = shown[i];
    auto found = std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return entry.caption == c.title; });
    ASSERT_NE(found, cases.end());
    EXPECT_EQ(brokertest::Wide(entry.fields.at("dialog")), found->templ) << brokertest::Narrow(found->title);
    if (found->state) {
      EXPECT_NE(entry.text.find(found->state), std::u16string::npos) << brokertest::Narrow(entry.text);
    }
  }
}

}  // namespace
}  // namespace statusmontest
