// A named mutex whose owner ends while holding it is abandoned: the next waiter in any process gets it
// with WAIT_ABANDONED (WAIT_ABANDONED_0 + index in a multiple wait), once.
#include "../kernel/kernel_test_util.h"
#include "ipckern_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

namespace ipckern {
namespace {

// Takes the mutex, closes its handle and ends holding it.
DWORD WINAPI own_and_end(LPVOID name) {
  HANDLE m = CreateMutexW(nullptr, FALSE, static_cast<const char16_t*>(name));
  DWORD taken = WaitForSingleObject(m, kLong);
  CloseHandle(m);
  return taken;
}

// A thread takes the mutex args[0] and ends; the process lives on until args[2] is set.
TESTKIT_CHILD(thread_abandons) {
  std::u16string name = testkit::u16(args.at(0));
  HANDLE thread = CreateThread(nullptr, 0, own_and_end, name.data(), 0, nullptr);
  DWORD taken = 1;
  if (!thread || WaitForSingleObject(thread, kLong) != WAIT_OBJECT_0 || !GetExitCodeThread(thread, &taken) ||
      taken != WAIT_OBJECT_0)
    return 1;
  HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, testkit::u16(args.at(1)).c_str());
  HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, testkit::u16(args.at(2)).c_str());
  if (!done || !quit || !SetEvent(done)) return 2;
  return WaitForSingleObject(quit, kLong) == WAIT_OBJECT_0 ? 0 : 3;
}

class AbandonedMutexTest : public ProcessTest {};

TEST_F(AbandonedMutexTest, AKilledOwnerAbandonsItsMutexesToWaitersInOtherProcesses) {
  Event owned(u"Orbell.Owned");
  auto owner = testkit::start_process(
      probe_command({u"own:Orbell.First", u"own:Global\\Orbell.Second", u"set:Orbell.Owned", u"sleep"}));
  ASSERT_TRUE(owner);
  ASSERT_EQ(WaitForSingleObject(owned.get(), kLong), WAIT_OBJECT_0);
  HANDLE first = OpenMutexW(SYNCHRONIZE, FALSE, u"Orbell.First");
  HANDLE second = OpenMutexW(SYNCHRONIZE, FALSE, u"Global\\Orbell.Second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(WaitForSingleObject(first, 0), DWORD{WAIT_TIMEOUT}) << "owned by the other process";

  HANDLE waiter = kernel_test::start([&] { return WaitForSingleObject(first, kLong); });
  ASSERT_TRUE(kernel_test::until_blocked(first, 1));
  ASSERT_TRUE(TerminateProcess(owner.handle(), 9));
  EXPECT_EQ(kernel_test::join(waiter), DWORD{WAIT_ABANDONED}) << "the blocked waiter";

  HANDLE unsignalled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE pair[] = {unsignalled, second};
  EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, kLong), DWORD{WAIT_ABANDONED_0 + 1});
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, kLong), WAIT_OBJECT_0 + 1) << "abandonment is told once";
  EXPECT_TRUE(ReleaseMutex(second));
  EXPECT_EQ(owner.finish(), 9u);
  for (HANDLE h : {first, second, unsignalled}) CloseHandle(h);
}

TEST_F(AbandonedMutexTest, AnOwnerThreadThatEndsAbandonsItWhileItsProcessRuns) {
  Event done(u"Orbell.Done");
  Event quit(u"Orbell.Quit");
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Orbell.ThreadLock");
  auto child = testkit::start_child("thread_abandons", {"Orbell.ThreadLock", "Orbell.Done", "Orbell.Quit"});
  ASSERT_EQ(WaitForSingleObject(done.get(), kLong), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, kLong), DWORD{WAIT_ABANDONED});
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetEvent(quit.get());
  EXPECT_EQ(child.wait(), 0);
  CloseHandle(mutex);
}

TEST_F(AbandonedMutexTest, OnlyTheOwnerReleasesAndOwnershipIsRecursive) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Global\\Orbell.Recursive");
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  // Another process gets the existing mutex, not its ownership: its ReleaseMutex fails.
  EXPECT_EQ(testkit::run_child("named_call", {"create", "mutex", "Global\\Orbell.Recursive"}), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_OWNER});
  CloseHandle(mutex);
}

}  // namespace
}  // namespace ipckern
