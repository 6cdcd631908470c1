// Named events, mutexes and semaphores are the machine's: created in one process, opened, signalled
// and waited for in another; namespaces per session; the name lives as long as some process holds it.
#include <winplat/kernel_control.h>

#include <cstdlib>

#include "ipckern_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

namespace ipckern {
namespace {

using testkit::u16;

// args: operation (create/open), kind (event/mutex/semaphore), name. The exit code is the last error
// after the call (0: success without an error).
TESTKIT_CHILD(named_call) {
  std::u16string name = u16(args.at(2));
  const std::string& kind = args.at(1);
  bool create = args.at(0) == "create";
  SetLastError(0);
  HANDLE h = nullptr;
  if (kind == "event")
    h = create ? CreateEventW(nullptr, FALSE, FALSE, name.c_str()) : OpenEventW(SYNCHRONIZE, FALSE, name.c_str());
  if (kind == "mutex")
    h = create ? CreateMutexW(nullptr, TRUE, name.c_str()) : OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (kind == "semaphore")
    h = create ? CreateSemaphoreW(nullptr, 1, 1, name.c_str()) : OpenSemaphoreW(SYNCHRONIZE, FALSE, name.c_str());
  DWORD error = GetLastError();
  if (h && kind == "mutex" && create && error == ERROR_ALREADY_EXISTS && ReleaseMutex(h)) return 1000;  // not owner
  return static_cast<int>(error);
}

// args: name of an event to set, of a semaphore to release twice (to its maximum) and once more.
TESTKIT_CHILD(signal_named) {
  HANDLE e = OpenEventW(EVENT_MODIFY_STATE, FALSE, u16(args.at(0)).c_str());
  HANDLE s = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, u16(args.at(1)).c_str());
  if (!e || !s) return 1;
  LONG previous = -1;
  if (!ReleaseSemaphore(s, 2, &previous) || previous != 0) return 2;
  if (ReleaseSemaphore(s, 1, nullptr) || GetLastError() != ERROR_TOO_MANY_POSTS) return 3;
  return SetEvent(e) ? 0 : 4;
}

class NamedAcrossProcessesTest : public ProcessTest {};

TEST_F(NamedAcrossProcessesTest, ASignalInOneProcessReleasesAWaiterInAnother) {
  HANDLE local = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE named = CreateEventW(nullptr, FALSE, FALSE, u"Orbell.Signal");
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 2, u"Global\\Orbell.Count");
  auto child = testkit::start_child("signal_named", {"Orbell.Signal", "Global\\Orbell.Count"});
  HANDLE both[] = {local, named};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kLong), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForSingleObject(named, 0), DWORD{WAIT_TIMEOUT}) << "auto-reset: one waiter was released";
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), DWORD{WAIT_TIMEOUT});
  for (HANDLE h : {local, named, semaphore}) CloseHandle(h);
}

TEST_F(NamedAcrossProcessesTest, CreateAndOpenOfANameAnotherProcessHolds) {
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, u"Global\\Orbell.Held");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Orbell.Lock");
  struct Case {
    const char* op;
    const char* kind;
    const char* name;
    int result;
  } cases[] = {
      {"create", "event", "Global\\Orbell.Held", ERROR_ALREADY_EXISTS},
      {"open", "event", "Global\\Orbell.Held", 0},
      {"create", "mutex", "Global\\Orbell.Held", ERROR_INVALID_HANDLE},
      {"open", "semaphore", "Global\\Orbell.Held", ERROR_INVALID_HANDLE},
      {"open", "event", "Global\\Orbell.Missing", ERROR_FILE_NOT_FOUND},
      {"open", "event", "Orbell.Held", ERROR_FILE_NOT_FOUND},    // the session's namespace, not Global
      {"create", "mutex", "Orbell.Lock", ERROR_ALREADY_EXISTS},  // and not made the owner by the create
  };
  for (const auto& c : cases)
    EXPECT_EQ(testkit::run_child("named_call", {c.op, c.kind, c.name}), c.result)
        << c.op << " " << c.kind << " " << c.name;
  CloseHandle(held);
  CloseHandle(mutex);
}

TEST_F(NamedAcrossProcessesTest, TheNameIsFreedWhenTheLastProcessLetsGo) {
  Event quit(u"Orbell.Quit");
  Event ready(u"Orbell.Ready");
  auto holder = testkit::start_process(probe_command({u"hold:Orbell.Kept", u"set:Orbell.Ready", u"wait:Orbell.Quit"}));
  ASSERT_TRUE(holder);
  ASSERT_EQ(WaitForSingleObject(ready.get(), kLong), WAIT_OBJECT_0);
  HANDLE mine = CreateEventW(nullptr, TRUE, FALSE, u"Orbell.Kept");
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  CloseHandle(mine);
  EXPECT_EQ(winplat::NamedObjectCount(), 2u) << "this process holds only Quit and Ready";
  HANDLE opened = OpenEventW(SYNCHRONIZE, FALSE, u"Orbell.Kept");
  EXPECT_NE(opened, nullptr) << "the other process still holds it";
  CloseHandle(opened);
  SetEvent(quit.get());
  EXPECT_EQ(holder.finish(), 0u);
  SetLastError(0);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"Orbell.Kept"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});

  // A holder that is killed lets go too.
  ResetEvent(ready.get());
  auto killed = testkit::start_process(probe_command({u"hold:Orbell.Kept", u"set:Orbell.Ready", u"sleep"}));
  ASSERT_TRUE(killed);
  ASSERT_EQ(WaitForSingleObject(ready.get(), kLong), WAIT_OBJECT_0);
  ASSERT_TRUE(TerminateProcess(killed.handle(), 1));
  ASSERT_EQ(WaitForSingleObject(killed.handle(), kLong), WAIT_OBJECT_0);
  HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, u"Orbell.Kept");
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << "a new object under the freed name";
  CloseHandle(fresh);
}

TEST_F(NamedAcrossProcessesTest, LocalNamesArePerSessionAndGlobalNamesShared) {
  Event ready(u"Global\\Orbell.Ready");
  Event quit(u"Global\\Orbell.Quit");
  HANDLE token = winplat::CreateSessionToken("User", 2);
  ASSERT_NE(token, nullptr);
  testkit::StartOptions options;
  options.token = token;
  auto other = testkit::start_process(
      probe_command({u"hold:Local\\Orbell.Space", u"hold:Orbell.Bare", u"hold:Global\\Orbell.Shared",
                     u"set:Global\\Orbell.Ready", u"wait:Global\\Orbell.Quit"}),
      options);
  ASSERT_TRUE(other);
  ASSERT_EQ(WaitForSingleObject(ready.get(), kLong), WAIT_OBJECT_0);
  struct Case {
    const char16_t* name;
    bool found;
  } cases[] = {
      {u"Local\\Orbell.Space", false},      {u"Orbell.Space", false},           {u"Orbell.Bare", false},
      {u"Session\\2\\Orbell.Space", true},  {u"Session\\2\\Orbell.Bare", true}, {u"Global\\Orbell.Shared", true},
      {u"Session\\1\\Orbell.Space", false},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, c.name);
    EXPECT_EQ(h != nullptr, c.found) << testkit::u8(c.name);
    if (!h) {
      EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND}) << testkit::u8(c.name);
    }
    CloseHandle(h);
  }
  HANDLE mine = CreateEventW(nullptr, TRUE, FALSE, u"Local\\Orbell.Space");
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS}) << "this session's own object";
  CloseHandle(mine);
  SetEvent(quit.get());
  EXPECT_EQ(other.finish(), 0u);
  CloseHandle(token);
}

}  // namespace
}  // namespace ipckern
