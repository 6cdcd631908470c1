// The tool with its dialog, shown in this process and used by the scripted user, against the real
// broker and manager (or stand-ins) in their own processes.
#include <gtest/gtest.h>
#include <winplat/control.h>

#include <thread>

#include "res/restart_res.h"
#include "restart_fixture.h"
#include "restart_tool.h"
#include "testkit/child.h"
#include "testkit/scripted_user.h"
#include "testkit/ui_agent.h"

namespace restarttest {
namespace {

constexpr DWORD kBoxWaitMs = 30000;

class DialogMode : public RestartTest {
 protected:
  void SetUp() override {
    RestartTest::SetUp();
    StartBroker();
    robot_ = std::make_unique<testkit::RobotAnswers>();
  }
  void TearDown() override {
    if (tool_.joinable()) tool_.join();
    robot_.reset();
    RestartTest::TearDown();
  }
  void StartTool() {
    tool_ = std::thread([this] { result_ = RunRestartTool(true, kRuntime); });
  }
  // The dialog, after Apply and "はい(&Y)" (an Apply answered "いいえ(&N)" first changes nothing).
  testkit::Dialog Apply() {
    testkit::Dialog d = testkit::Dialog::WaitFor(IDD_ORBOURESTART_DIALOG);
    if (!d) return d;
    EXPECT_EQ(d.Caption(), u"Option UI Restart Tool");
    EXPECT_TRUE(d.Click(IDOK));
    testkit::Dialog declined = testkit::Dialog::WaitFor(IDD_CONFIRM_START);
    EXPECT_TRUE(declined && declined.Click(IDCANCEL));
    EXPECT_TRUE(declined.WaitClosed());
    EXPECT_TRUE(d.Items(IDC_STATUS_LIST).empty());
    EXPECT_TRUE(d.Enabled(IDOK));
    EXPECT_TRUE(d.Click(IDOK));
    testkit::Dialog confirm = testkit::Dialog::WaitFor(IDD_CONFIRM_START);
    EXPECT_TRUE(confirm && confirm.Click(IDOK));
    return d;
  }
  // The one message box the run ended with: text and style.
  std::optional<winplat::UiLogEntry> Box(std::u16string_view text) const { return testkit::UiLogEntryFor(text); }
  void Finish() {
    tool_.join();
    EXPECT_FALSE(result_.workerAbandoned);
  }

  std::unique_ptr<testkit::RobotAnswers> robot_;
  std::thread tool_;
  RestartResult result_;
};

TEST_F(DialogMode, SuccessfulRunListsTheReadingsAndNoError) {
  StartManagerBefore(Manager::kReal);
  StartTool();
  testkit::Dialog d = Apply();
  ASSERT_TRUE(d);
  ASSERT_TRUE(testkit::AnswerMessageBox(u"正常に終了しました。", IDOK, kBoxWaitMs));
  // Read after the box: the list is filled before it shows.
  const std::vector<std::u16string> expected = {
      u"適用前・プロセス起動状態：起動", u"適用前・サービス状態　　：不明", u"----------",
      u"適用後・プロセス起動状態：起動", u"適用後・サービス状態　　：不明", u"セッション確認結果　　　：OK",
      u"----------",                   u"エラー情報：なし"};
  EXPECT_EQ(d.Items(IDC_STATUS_LIST), expected);
  EXPECT_TRUE(d.Enabled(IDOK));
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(IsWindow(d.hwnd())) << "Escape ended the dialog";
  auto box = Box(u"正常に終了しました。");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->style & 0xF0u, static_cast<DWORD>(MB_ICONINFORMATION));
  EXPECT_TRUE(d.Click(IDCANCEL));
  EXPECT_TRUE(d.WaitClosed());
  Finish();
  EXPECT_EQ(result_.exitCode, 0u);
  EXPECT_NE(before_.finish(kProcessWaitMs), static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(DialogMode, FailedRunShowsTheStepInTheList) {
  InstallSystemManager(Manager::kNone);
  CreateStopEvent();
  StartTool();
  testkit::Dialog d = Apply();
  ASSERT_TRUE(d);
  ASSERT_TRUE(testkit::AnswerMessageBox(u"エラーが発生しました。", IDOK, kBoxWaitMs));
  // Step 8 (start the manager) at location 230, with the system's "file not found".
  const std::vector<std::u16string> expected = {
      u"適用前・プロセス起動状態：停止", u"適用前・サービス状態　　：不明", u"----------",
      u"適用後・プロセス起動状態：停止", u"適用後・サービス状態　　：不明", u"セッション確認結果　　　：NG",
      u"----------",                   u"エラー情報：プロセス起動エラー",   u"エラー情報補足：4/230/2"};
  EXPECT_EQ(d.Items(IDC_STATUS_LIST), expected);
  EXPECT_TRUE(d.Click(IDCANCEL));
  EXPECT_TRUE(d.WaitClosed());
  Finish();
  EXPECT_EQ(result_.exitCode, 14008u);
}

struct CancelCase {
  const char* name;
  Manager systemManager;
  Manager before;
  const char16_t* message;
};

// Cancel during the stop (the manager there ignores the event) leaves it stopped but not restarted;
// cancel during a probe the manager never answers comes after the restart.
const CancelCase kCancelCases[] = {
    {"WhileStopping", Manager::kReal, Manager::kIgnoreStop, u"復旧処理をキャンセルしました。\n本ツールを再試行してください。"},
    {"WhileProbing", Manager::kHangProbe, Manager::kNone, u"復旧処理をキャンセルしました。"},
};

class DialogCancel : public DialogMode, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DialogCancel, EndsTheRunAndTheDialog) {
  const CancelCase& c = GetParam();
  InstallSystemManager(c.systemManager);
  CreateStopEvent();
  if (c.before != Manager::kNone) StartManagerBefore(c.before);
  StartTool();
  testkit::Dialog d = Apply();
  ASSERT_TRUE(d);
  if (c.before == Manager::kNone) {
    ASSERT_TRUE(AwaitManagerWindow());  // the tool has started the manager that will not answer
    Sleep(300);
  }
  // Apply is greyed while the run is under way.
  for (DWORD waited = 0; waited < kBoxWaitMs && d.Enabled(IDOK); waited += 10) Sleep(10);
  EXPECT_FALSE(d.Enabled(IDOK));
  EXPECT_TRUE(d.Click(IDCANCEL));  // only asks the run to stop
  ASSERT_TRUE(testkit::AnswerMessageBox(u"復旧処理をキャンセルしました。", IDOK, kBoxWaitMs));
  EXPECT_TRUE(d.WaitClosed());
  Finish();
  auto box = Box(u"復旧処理をキャンセルしました。");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, c.message);
  EXPECT_EQ(box->style & 0xF0u, static_cast<DWORD>(MB_ICONWARNING));
}

INSTANTIATE_TEST_SUITE_P(Runs, DialogCancel, ::testing::ValuesIn(kCancelCases),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace restarttest

// Holds the tool's single-instance mutex (args: the event that ends it), as a first instance does.
TESTKIT_CHILD(first_instance) {
  if (args.size() != 1) return 10;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\ZpsOuServiceCheckStart");
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\RestartTest.FirstReady");
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, std::u16string(args[0].begin(), args[0].end()).c_str());
  if (!mutex || !ready || !end) return 11;
  SetEvent(ready);
  WaitForSingleObject(end, restarttest::kProcessWaitMs);
  CloseHandle(mutex);
  return 0;
}

namespace restarttest {
namespace {

struct RefusalCase {
  const char* name;
  bool secondInstance;
  const char* processor;
  const char16_t* message;
};

const RefusalCase kRefusals[] = {
    {"SecondInstance", true, "ARM64",
     u"すでに復旧ツールが起動されています。\n他ユーザーでの起動も含めて確認してください。"},
    {"NotArm64", false, "AMD64",
     u"このファイルバージョンは、現在の実行中のWindowsのバージョンとは互換性がありません。"
     u"コンピュータのシステム情報を確認して、x86（32ビット）またはx64（64ビット）の"
     u"どちらのバージョンのプログラムが必要であるかを確認してからソフトウェアの発行者に問い合わせてください。"},
};

class DialogRefusal : public DialogMode, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DialogRefusal, ShowsTheErrorAndEndsWithZero) {
  const RefusalCase& c = GetParam();
  winplat::SetMachineSetting("os", "Processor", c.processor);
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"Global\\RestartTest.FirstEnd");
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\RestartTest.FirstReady");
  testkit::ChildProcess first;
  if (c.secondInstance) {
    first = testkit::start_child("first_instance", {"Global\\RestartTest.FirstEnd"});
    ASSERT_EQ(WaitForSingleObject(ready, kProcessWaitMs), WAIT_OBJECT_0);
  }
  StartTool();
  EXPECT_TRUE(testkit::AnswerMessageBox(std::u16string_view(c.message).substr(0, 10), IDOK, kBoxWaitMs));
  Finish();
  EXPECT_EQ(result_.exitCode, 0u);
  auto box = Box(std::u16string_view(c.message).substr(0, 10));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, c.message);
  EXPECT_EQ(box->style & 0xF0u, static_cast<DWORD>(MB_ICONERROR));
  EXPECT_TRUE(testkit::UiLogOf("dialog").empty()) << "the main dialog showed";
  SetEvent(end);
  if (c.secondInstance) {
    EXPECT_EQ(first.wait(), 0);
  }
  CloseHandle(end);
  CloseHandle(ready);
}

INSTANTIATE_TEST_SUITE_P(Starts, DialogRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace restarttest
