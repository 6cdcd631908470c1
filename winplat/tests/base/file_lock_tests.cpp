// FileLock: shared and exclusive flocks held for the object's life, on a file it opens or one it borrows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "base/file_lock.h"
#include "testkit/machine_test.h"

namespace {

using winplat::FileLock;

class FileLockTest : public testkit::MachineTest {
 protected:
  std::filesystem::path file() const { return root() / "lock.test"; }
  // Whether another open of the file could take the lock now.
  bool free_for(int operation) const {
    int fd = ::open(file().c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
  }
};

TEST_F(FileLockTest, ExclusiveKeepsOthersOutUntilItEnds) {
  {
    FileLock lock(file(), O_RDWR | O_CREAT);
    ASSERT_TRUE(lock.locked()) << lock.error();
    EXPECT_EQ(lock.error(), 0);
    EXPECT_FALSE(free_for(LOCK_SH));
    EXPECT_FALSE(free_for(LOCK_EX));
  }
  EXPECT_TRUE(free_for(LOCK_EX));
}

TEST_F(FileLockTest, SharedLocksCoexistAndKeepWritersOut) {
  FileLock first(file(), O_RDWR | O_CREAT, FileLock::Mode::kShared);
  FileLock second(file(), O_RDONLY, FileLock::Mode::kShared);
  ASSERT_TRUE(first.locked() && second.locked());
  EXPECT_TRUE(free_for(LOCK_SH));
  EXPECT_FALSE(free_for(LOCK_EX));
}

TEST_F(FileLockTest, BorrowedFileIsUnlockedButLeftOpen) {
  int fd = ::open(file().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  {
    FileLock lock(fd);
    ASSERT_TRUE(lock.locked());
    EXPECT_FALSE(free_for(LOCK_EX));
  }
  EXPECT_TRUE(free_for(LOCK_EX));
  EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);  // still open
  ::close(fd);
}

TEST_F(FileLockTest, AFileThatCannotBeOpenedIsNotLockedAndSaysWhy) {
  FileLock lock(root() / "no such folder" / "lock", O_RDWR | O_CREAT);
  EXPECT_FALSE(lock.locked());
  EXPECT_EQ(lock.fd(), -1);
  EXPECT_EQ(lock.error(), ENOENT);
  FileLock bad(-1);
  EXPECT_FALSE(bad.locked());
  EXPECT_EQ(bad.error(), EBADF);
}

}  // namespace
