// Worker threads and the application object.
#include <afxwinappex.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <winplat/dialog_control.h>

#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"

namespace {

using FrameworkThreads = testkit::MachineTest;

// Starts framework threads from a plain function and from a derived class, then checks their exit
// codes, and also covers the application object with its message loop and message box. Threads
// start suspended, so a test can set them up and look at them before they run.
UINT AddOne(LPVOID param) {
  auto* n = static_cast<std::atomic<int>*>(param);
  return static_cast<UINT>(++*n);
}

TEST_F(FrameworkThreads, KeptThreadCanBeWaitedForAndGivesItsCode) {
  std::atomic<int> n{41};
  CWinThread* t = AfxBeginThread(&AddOne, &n, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  // Must be set while the thread is still suspended. Otherwise the object would delete itself when
  // the thread ends, and the handle and pointer used below would be gone.
  t->m_bAutoDelete = FALSE;
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, 50), static_cast<DWORD>(WAIT_TIMEOUT));  // still suspended
  EXPECT_EQ(n.load(), 41);
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_NE(t->m_nThreadID, 0u);
  delete t;
  EXPECT_EQ(AfxBeginThread(nullptr, nullptr), nullptr);
}

// A thread object of its own class: its start decides whether Run or only ExitInstance runs.
class CountingThread : public CWinThread {
 public:
  // Automatic deletion is off because the tests keep this object on the stack.
  explicit CountingThread(BOOL start) : start_(start) { m_bAutoDelete = FALSE; }
  BOOL InitInstance() override { return start_; }
  int Run() override {
    ran = true;
    return 5;
  }
  // Gives the exit code only when the start is refused: this class's Run returns 5 without calling
  // it, so the cases expect 5 and 9.
  int ExitInstance() override { return 9; }
  bool ran = false;

 private:
  BOOL start_;
};

TEST_F(FrameworkThreads, ThreadObjectRunsItsOwnStartRunAndEnd) {
  struct Case {
    BOOL start;
    bool ran;
    DWORD code;
  } cases[] = {{TRUE, true, 5}, {FALSE, false, 9}};
  for (const Case& c : cases) {
    CountingThread t(c.start);
    ASSERT_TRUE(t.CreateThread(CREATE_SUSPENDED));
    EXPECT_FALSE(t.CreateThread());  // one thread per object
    EXPECT_EQ(WaitForSingleObject(t.m_hThread, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    t.ResumeThread();
    ASSERT_EQ(WaitForSingleObject(t.m_hThread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t.m_hThread, &code));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(t.ran, c.ran);
  }
}

class TestApp : public CWinAppEx {
 public:
  TestApp() : CWinAppEx(u"Framework test") {}
};

TEST_F(FrameworkThreads, OneApplicationObjectAndItsLoop) {
  {
    TestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    TestApp second;  // a second object does not replace the first
    EXPECT_EQ(AfxGetApp(), &app);
    // Posted before the loop starts, so Run finds the quit message at once and returns its code,
    // 7.
    PostQuitMessage(7);
    EXPECT_EQ(app.Run(), 7);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(FrameworkThreads, MessageBoxIsCaptionedWithTheApplicationName) {
  TestApp app;
  // The scripted user answers it, not the machine's rules.
  winplat::SetDialogObserver([](const winplat::ShownDialog& d) { return d.caption == u"Framework test"; });
  std::atomic<int> answer{0};
  // The box blocks until it is answered, so it needs a thread of its own while the test thread
  // replies.
  std::thread shower([&] { answer = AfxMessageBox(302, MB_YESNO); });
  EXPECT_TRUE(testkit::AnswerMessageBox(u"Framework question", IDNO));
  shower.join();
  EXPECT_EQ(answer.load(), IDNO);
  // Removes the observer so that it does not act on dialogs of later tests.
  winplat::SetDialogObserver(nullptr);
}

}  // namespace
