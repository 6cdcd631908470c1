// Framework dialogs from the program's templates, run modally on a worker and used by the scripted user.
#include <afxdialogex.h>
#include <gtest/gtest.h>

#include <thread>

#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"

namespace {

// Shows dialogs made from one template and checks what the framework does with their data,
// controls and keys. DoModal blocks, so modal dialogs run on a worker thread while the test thread
// finds the window, presses its buttons and waits for it to close. The results are plain fields
// written by the worker, so they may be read only after the join. The missing-template and
// modeless cases need no worker.
constexpr int kForm = 201, kRemember = 11, kLine = 12;

class FormDialog : public CDialogEx {
 public:
  FormDialog() : CDialogEx(kForm) {}
  CButton remember;
  CStatic line;
  int remembered = 0;
  bool ok_seen = false;
  bool help_seen = false;

  // Runs in both directions: when the dialog starts it binds the two controls and sets the check
  // box from the field, and on OK it copies the box's state back.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kRemember, remember);
    DDX_Control(dx, kLine, line);
    DDX_Check(dx, kRemember, remembered);
  }
  BOOL OnInitDialog() override {
    // The base call must come first, because it runs the data exchange that binds the static
    // control used below.
    CDialogEx::OnInitDialog();
    SetWindowText(u"Framework form: ready");
    line.SetWindowText(u"line set");
    return TRUE;
  }
  void OnOK() override {
    ok_seen = true;
    // The base handler does the saving exchange and ends the dialog with IDOK.
    CDialogEx::OnOK();
  }
  BOOL OnHelpInfo(void*) {
    help_seen = true;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FormDialog, CDialogEx)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

class FrameworkDialog : public testkit::MachineTest {
 protected:
  void TearDown() override {
    // Covers a test that stopped at an assertion before its own join, since destroying a joinable
    // std::thread terminates the program.
    if (worker_.joinable()) worker_.join();
    testkit::MachineTest::TearDown();
  }
  void Run() {
    worker_ = std::thread([this] { result_ = dialog_.DoModal(); });
  }
  FormDialog dialog_;
  INT_PTR result_ = 0;
  std::thread worker_;
};

TEST_F(FrameworkDialog, OkExchangesTheDataAndEndsWithIdok) {
  Run();
  testkit::Dialog d = testkit::Dialog::WaitFor(kForm);
  ASSERT_TRUE(d);
  EXPECT_EQ(d.Caption(), u"Framework form: ready");
  EXPECT_EQ(d.Text(kLine), u"line set");
  EXPECT_EQ(SendMessageW(d.hwnd(), WM_HELP, 0, 0), TRUE);  // answered as handled
  EXPECT_TRUE(d.Check(kRemember));
  EXPECT_TRUE(d.Click(IDOK));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(result_, IDOK);
  EXPECT_TRUE(dialog_.ok_seen);
  EXPECT_TRUE(dialog_.help_seen);
  EXPECT_EQ(dialog_.remembered, BST_CHECKED);
  // The bound controls let go of their windows with the dialog.
  EXPECT_EQ(dialog_.m_hWnd, nullptr);
  EXPECT_EQ(dialog_.remember.m_hWnd, nullptr);
}

TEST_F(FrameworkDialog, EscapeCancelsWithoutExchange) {
  Run();
  testkit::Dialog d = testkit::Dialog::WaitFor(kForm);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Check(kRemember));
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  EXPECT_TRUE(d.WaitClosed());
  worker_.join();
  EXPECT_EQ(result_, IDCANCEL);
  // The box was checked on screen, but cancelling skips the saving exchange, so the field keeps
  // its initial 0.
  EXPECT_EQ(dialog_.remembered, 0);
}

TEST_F(FrameworkDialog, MissingTemplateAnswersMinusOneAtOnce) {
  CDialog missing(1005);
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(FrameworkDialog, ModelessDialogEndsWithItsWindow) {
  FormDialog modeless;
  ASSERT_TRUE(modeless.Create(kForm));
  EXPECT_NE(modeless.m_hWnd, nullptr);
  // Create runs the same initial exchange as DoModal, so the member is already bound to the
  // template's control.
  EXPECT_EQ(modeless.line.m_hWnd, GetDlgItem(modeless.m_hWnd, kLine));
  CWnd* item = modeless.GetDlgItem(kLine);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_hWnd, GetDlgItem(modeless.m_hWnd, kLine));
  EXPECT_EQ(modeless.GetDlgItem(999), nullptr);
  EXPECT_TRUE(modeless.DestroyWindow());
  EXPECT_EQ(modeless.m_hWnd, nullptr);
  EXPECT_EQ(modeless.line.m_hWnd, nullptr);
}

// A dialog that keeps Escape to itself: the framework offers it each key before the dialog's own
// handling, so only the Cancel button ends it.
class NoEscapeDialog : public CDialogEx {
 public:
  NoEscapeDialog() : CDialogEx(kForm) {}
  BOOL PreTranslateMessage(MSG* msg) override {
    // TRUE marks the message as consumed, so the dialog's own Escape handling never receives it.
    // Other messages must go on to the base for normal dialog keys to work.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
  }
};

TEST_F(FrameworkDialog, PreTranslateMessageSeesKeysBeforeTheDialog) {
  NoEscapeDialog dialog;
  INT_PTR result = 0;
  std::thread shower([&] { result = dialog.DoModal(); });
  testkit::Dialog d = testkit::Dialog::WaitFor(kForm);
  ASSERT_TRUE(d);
  EXPECT_TRUE(d.Press(VK_ESCAPE));
  // Escape would normally have closed the dialog by now, so a live window shows that the key was
  // swallowed.
  EXPECT_TRUE(IsWindow(d.hwnd()));
  EXPECT_TRUE(d.Click(IDCANCEL));
  EXPECT_TRUE(d.WaitClosed());
  shower.join();
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
