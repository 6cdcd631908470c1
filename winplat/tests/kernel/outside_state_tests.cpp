// Objects whose state lives outside the process plug into the dispatcher: waiters see their changes
// through a poll interval or an explicit notification, and a lost race is undone in a wait-all.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "kernel/waitable.h"
#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;
namespace k = winplat::kernel;

// A flag in "shared memory", changed behind the dispatcher's back; taking it may lose to a rival.
class OutsideFlag : public k::Waitable {
 public:
  explicit OutsideFlag(std::optional<std::chrono::milliseconds> poll) : poll_(poll) {}
  const char* type_name() const override { return "OutsideFlag"; }
  bool is_signalled(DWORD) const override { return flag.load(); }
  k::Acquire acquire(DWORD) override {
    if (lose_next.exchange(false)) return k::Acquire::kLost;
    flag = false;
    return k::Acquire::kTaken;
  }
  void undo_acquire(DWORD) override { flag = true; }
  std::optional<std::chrono::milliseconds> poll_interval() const override { return poll_; }

  std::atomic<bool> flag{false};
  std::atomic<bool> lose_next{false};

 private:
  std::optional<std::chrono::milliseconds> poll_;
};

class OutsideStateTest : public testkit::MachineTest {};

TEST_F(OutsideStateTest, PolledObjectIsSeenWithoutANotification) {
  auto flag = std::make_shared<OutsideFlag>(std::chrono::milliseconds(5));
  HANDLE h = winplat::handle_insert(flag);
  HANDLE waiter = kernel_test::start([&] { return WaitForSingleObject(h, kLong); });
  ASSERT_TRUE(kernel_test::until_blocked(h, 1));
  flag->flag = true;  // another process set it
  EXPECT_EQ(kernel_test::join(waiter), WAIT_OBJECT_0);
  EXPECT_FALSE(flag->flag.load());
  CloseHandle(h);
}

TEST_F(OutsideStateTest, NotifiedObjectWakesItsWaiters) {
  auto flag = std::make_shared<OutsideFlag>(std::nullopt);
  HANDLE h = winplat::handle_insert(flag);
  HANDLE waiter = kernel_test::start([&] { return WaitForSingleObject(h, kLong); });
  ASSERT_TRUE(kernel_test::until_blocked(h, 1));
  flag->flag = true;
  k::notify_changed(*flag);  // a watcher thread saw the change
  EXPECT_EQ(kernel_test::join(waiter), WAIT_OBJECT_0);
  CloseHandle(h);
}

TEST_F(OutsideStateTest, LostRaceInWaitAllGivesBackWhatWasTaken) {
  auto flag = std::make_shared<OutsideFlag>(std::nullopt);
  HANDLE outside = winplat::handle_insert(flag);
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  flag->flag = true;
  flag->lose_next = true;
  HANDLE both[] = {event, outside};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the auto-reset event was given back";
  SetEvent(event);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_FALSE(flag->flag.load());
  CloseHandle(event);
  CloseHandle(outside);
}

}  // namespace
