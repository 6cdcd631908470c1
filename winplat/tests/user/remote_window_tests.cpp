// Top-level windows across processes: another process finds, lists and reads them, and reaches them
// with integer messages and SetWindowPos; a pointer parameter is refused. Run across real processes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"
#include "user_test_util.h"

namespace {

using namespace user_test;

// Starts a child process that owns one window and works on that window from the test's process.
// The child registers its class, creates the window and pumps messages until it is told to stop;
// the parent polls until the window can be found, then reads it, moves it and sends it messages.
// Results come back as message results and finally as the child's exit code, which is 0 only if
// the posted message arrived intact. One test ends the process by force instead, to see its window
// vanish.
class RemoteWindowTest : public testkit::MachineTest {};

constexpr char16_t kRemoteClass[] = u"Orbell.Remote";
// The parameters of these messages are plain integers, which mean the same in both processes.
constexpr UINT kAdd = WM_USER + 1, kPosted = WM_USER + 2, kSlow = WM_USER + 3, kPlace = WM_USER + 4,
               kDone = WM_USER + 9;

// A window that answers the parent's messages; its exit code says whether the post arrived.
TESTKIT_CHILD(remote_owner) {
  bool posted_ok = false;
  Handler handler = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    switch (m) {
      case kAdd:
        return static_cast<LRESULT>(wp * 2 + static_cast<WPARAM>(lp));
      case kSlow:
        // Longer than the 50 ms the parent allows, so its send times out while the window is still
        // busy.
        Sleep(400);
        return 1;
      case kPlace: {
        RECT r{};
        GetWindowRect(h, &r);
        bool top = (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        // Packs position and topmost flag into one integer, as no RECT pointer could cross to the
        // parent. At left 10, top 20 and topmost this gives 10 * 1000 + 20 + 1000000 = 1010020.
        return r.left * 1000 + r.top + (top ? 1000000 : 0);
      }
      case kPosted:
        // Records whether both parameters came through unchanged; the exit code depends on it.
        posted_ok = wp == 7 && lp == 8;
        return 0;
      case kDone:
        PostQuitMessage(0);
        return 0;
      default:
        return std::nullopt;
    }
  };
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &test_proc;
  wc.lpszClassName = kRemoteClass;
  // The codes 10, 11 and 12 keep apart a failed registration, a failed creation and a post that
  // did not arrive.
  if (!RegisterClassExW(&wc)) return 10;
  HWND h = CreateWindowExW(0, kRemoteClass, u"Orbell Viewer", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, &handler);
  if (!h) return 11;
  pump();
  return posted_ok ? 0 : 12;
}

// The child needs time to start, so this looks again every 10 ms until about kLong has been
// waited, then returns null. The caption is given in lower case on purpose: FindWindowW compares
// it without regard to case.
HWND wait_for_remote() {
  for (DWORD waited = 0; waited < kLong; waited += 10) {
    if (HWND h = FindWindowW(kRemoteClass, u"orbell viewer")) return h;
    Sleep(10);
  }
  return nullptr;
}

BOOL CALLBACK collect(HWND h, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  // TRUE keeps the enumeration going; FALSE would stop it at the first window.
  return TRUE;
}

TEST_F(RemoteWindowTest, AnotherProcesssWindowIsFoundListedAndReachedWithIntegerMessages) {
  auto child = testkit::start_child("remote_owner");
  HWND h = wait_for_remote();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsWindow(h));
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(h, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(child.pid));
  std::vector<HWND> all;
  EnumWindows(&collect, reinterpret_cast<LPARAM>(&all));
  EXPECT_NE(std::find(all.begin(), all.end(), h), all.end());
  char16_t title[32];
  EXPECT_EQ(GetWindowTextW(h, title, 32), 13);
  EXPECT_EQ(std::u16string(title), u"Orbell Viewer");
  EXPECT_EQ(GetWindowTextLengthW(h), 13);

  // The child computes 20 * 2 + 2 = 42, so both parameters must have reached it.
  EXPECT_EQ(SendMessageW(h, kAdd, 20, 2), 42);
  DWORD_PTR result = 0;
  EXPECT_EQ(SendMessageTimeoutW(h, kAdd, 1, 1, SMTO_NORMAL, 5000, &result), 1);
  EXPECT_EQ(result, 3u);
  SetLastError(0xDEAD);
  // On a timeout the send returns 0, but the child goes on with its 400 ms sleep and handles the
  // messages below after it.
  EXPECT_EQ(SendMessageTimeoutW(h, kSlow, 0, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_TIMEOUT});

  EXPECT_TRUE(SetWindowPos(h, HWND_TOPMOST, 10, 20, 30, 40, 0));
  // The child reads its own position and style, so the parent's SetWindowPos is checked from the
  // owner's side as well.
  EXPECT_EQ(SendMessageW(h, kPlace, 0, 0), 1010020);
  RECT r{};
  EXPECT_TRUE(GetWindowRect(h, &r));
  EXPECT_EQ(r.left, 10);
  // The bottom edge is the top plus the height: 20 + 40 = 60.
  EXPECT_EQ(r.bottom, 60);
  char16_t cls[32];
  EXPECT_EQ(GetClassNameW(h, cls, 32), 13);
  EXPECT_EQ(std::u16string(cls), kRemoteClass);
  EXPECT_TRUE(SetForegroundWindow(h));
  EXPECT_EQ(GetForegroundWindow(), h);
  EXPECT_TRUE(PostMessageW(h, kPosted, 7, 8));
  // Posted messages keep their order, so kPosted is handled before this one ends the child's loop.
  EXPECT_TRUE(PostMessageW(h, kDone, 0, 0));
  EXPECT_EQ(child.wait(), 0);

  // Its windows went with it.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(FindWindowW(kRemoteClass, nullptr), nullptr);
  SetLastError(0xDEAD);
  EXPECT_FALSE(PostMessageW(h, kPosted, 0, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
}

// What a program does to find another by its windows: the window's process, opened for query and
// read, names its program file; a process that was ended leaves no window behind.
TEST_F(RemoteWindowTest, AWindowLeadsToItsProcesssProgramUntilTheProcessEnds) {
  const std::u16string path = u"C:\\Tests\\windows.exe";
  // Installs the running test executable as windows.exe, so the process has a program path that is
  // known in advance and can still act as the remote_owner child.
  ASSERT_EQ(testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(), u"C:\\Tests",
                                     u"windows.exe"),
            path);
  testkit::Process p = testkit::start_process(u"\"" + path + u"\" --testkit-child=remote_owner");
  ASSERT_TRUE(p);
  HWND h = wait_for_remote();
  ASSERT_NE(h, nullptr);
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(h, &pid), 0u);
  ASSERT_EQ(pid, p.pid());
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  ASSERT_NE(process, nullptr) << GetLastError();
  // The path has 20 characters, so 21 with the NUL. Sizes of 20, 21 and 22 are tried and must copy
  // 19, 20 and 20 characters.
  const auto needed = static_cast<DWORD>(path.size() + 1);
  struct Case {
    DWORD size;
    DWORD copied;  // without the NUL; a short buffer gets the start of the path
  } cases[] = {{needed - 1, needed - 2}, {needed, needed - 1}, {needed + 1, needed - 1}};
  for (const Case& c : cases) {
    WCHAR name[64];
    // Filled with x so that a missing NUL would show as extra characters in the comparison below.
    std::fill(std::begin(name), std::end(name), u'x');
    EXPECT_EQ(GetModuleFileNameExW(process, nullptr, name, c.size), c.copied) << c.size;
    EXPECT_EQ(std::u16string(name), path.substr(0, c.copied)) << c.size;
  }
  // An open handle keeps a process object alive, so this one is closed before the process is ended
  // and its id tried again.
  CloseHandle(process);

  EXPECT_TRUE(TerminateProcess(p.handle(), 9));
  // The wait for the exit code comes first, so the window checks below look at a process that has
  // really ended.
  EXPECT_EQ(p.finish(), 9u);
  std::vector<HWND> all;
  EnumWindows(&collect, reinterpret_cast<LPARAM>(&all));
  EXPECT_EQ(std::find(all.begin(), all.end(), h), all.end());
  SetLastError(0xDEAD);
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_WINDOW_HANDLE});
  SetLastError(0xDEAD);
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(RemoteWindowTest, APointerParameterDoesNotGoToAnotherProcess) {
  auto child = testkit::start_child("remote_owner");
  HWND h = wait_for_remote();
  ASSERT_NE(h, nullptr);
  COPYDATASTRUCT data{1, 0, nullptr};
  // These system messages carry an address in lParam, which would mean nothing in the other
  // process, so the send fails instead of passing it on.
  struct Case {
    UINT msg;
    LPARAM lp;
  } cases[] = {{WM_SETTEXT, reinterpret_cast<LPARAM>(u"x")}, {WM_COPYDATA, reinterpret_cast<LPARAM>(&data)},
               {WM_GETTEXT, reinterpret_cast<LPARAM>(u"")}};
  for (const auto& c : cases) {
    SetLastError(0xDEAD);
    EXPECT_EQ(SendMessageW(h, c.msg, 0, c.lp), 0) << c.msg;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER}) << c.msg;
  }
  SetLastError(0xDEAD);
  // Setting the text hands over a pointer as well and is refused in the same way, while reading
  // the caption across processes works.
  EXPECT_FALSE(SetWindowTextW(h, u"x"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  PostMessageW(h, kPosted, 7, 8);
  PostMessageW(h, kDone, 0, 0);
  // Exit code 0 shows that the window still took integer messages after the refused ones.
  EXPECT_EQ(child.wait(), 0);
}

}  // namespace
