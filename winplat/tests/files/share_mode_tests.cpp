// Share modes: a second open is refused with ERROR_SHARING_VIOLATION when either open asks for access
// the other's share mode does not grant, within a process and across the machine's processes.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "files_fixture.h"
#include "testkit/child.h"

namespace {

constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
constexpr const char16_t* kFile = u"C:\\Work\\shared.bin";

bool wait_for(const std::filesystem::path& marker) {
  for (int i = 0; i < 3000; ++i) {
    if (std::filesystem::exists(marker)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

class ShareModeTest : public FilesTest {};

TEST_F(ShareModeTest, SecondOpenHonoursBothShareModes) {
  struct Case {
    DWORD access1, share1, access2, share2;
    bool allowed;
  } cases[] = {
      {R, SR, R, SR, true},
      {R, SR, W, SR | SW, false},         // the first open does not share writing
      {R, SR | SW, W, SR | SW, true},
      {W, SR | SW, R, SR, false},         // the second would not share the first's writing
      {R, 0, R, SR | SW | SD, false},
      {R | W, SR | SW | SD, DELETE, SR | SW | SD, true},
      {R, SR | SW, DELETE, SR | SW | SD, false},
      {FILE_READ_ATTRIBUTES, 0, R, 0, true},  // attribute-only opens take no part in sharing
      {R, 0, FILE_READ_ATTRIBUTES, 0, true},
      {R, SR, FILE_APPEND_DATA, SR | SW | SD, false},  // appending is writing
      {FILE_EXECUTE, SR, R, SR, true},
      {FILE_EXECUTE, SR, W, SR | SW, false},
  };
  seed(kFile, "data");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "first " << c.access1 << "/" << c.share1 << " second "
                                    << c.access2 << "/" << c.share2);
    Closer first{open(kFile, c.access1, c.share1)};
    ASSERT_NE(first.h, INVALID_HANDLE_VALUE);
    SetLastError(0);
    Closer second{open(kFile, c.access2, c.share2)};
    EXPECT_EQ(second.h != INVALID_HANDLE_VALUE, c.allowed);
    if (!c.allowed) {
      EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    }
  }
}

TEST_F(ShareModeTest, ClosingTheHandleEndsItsClaim) {
  seed(kFile, "data");
  HANDLE exclusive = open(kFile, R, 0);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open(kFile, R, SR), INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(exclusive));
  Closer again{open(kFile, R, SR)};
  EXPECT_NE(again.h, INVALID_HANDLE_VALUE);
}

TEST_F(ShareModeTest, DeleteAndRenameNeedShareDelete) {
  seed(kFile, "data");
  {
    Closer reader{open(kFile, R, SR | SW)};
    EXPECT_FALSE(DeleteFileW(kFile));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_FALSE(MoveFileW(kFile, u"C:\\Work\\renamed.bin"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  }
  Closer sharing{open(kFile, R, SR | SD)};
  EXPECT_TRUE(DeleteFileW(kFile));
  EXPECT_FALSE(exists(kFile));
}

// Child: opens args[0] without sharing, announces it with args[1], waits for args[2] (or ends at once
// without closing when there is no args[2]).
TESTKIT_CHILD(hold_exclusive) {
  HANDLE h = CreateFileW(testkit::u16(args[0]).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 10;
  std::ofstream(args[1]) << "open";
  if (args.size() < 3) _exit(0);  // ends without closing: its entry goes stale
  if (!wait_for(args[2])) return 11;
  CloseHandle(h);
  return 0;
}

TEST_F(ShareModeTest, ExclusiveOpenInAnotherProcessBlocksUntilItEnds) {
  seed(kFile, "data");
  auto ready = root() / "child-ready", release = root() / "child-release";
  auto child = testkit::start_child("hold_exclusive", {"C:\\Work\\shared.bin", ready.string(), release.string()});
  ASSERT_TRUE(wait_for(ready));
  EXPECT_EQ(open(kFile, R, SR | SW | SD), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  EXPECT_FALSE(DeleteFileW(kFile));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  std::ofstream(release) << "go";
  EXPECT_EQ(child.wait(), 0);
  Closer after{open(kFile, R, 0)};
  EXPECT_NE(after.h, INVALID_HANDLE_VALUE);
}

TEST_F(ShareModeTest, OpensOfEndedProcessesAreIgnored) {
  seed(kFile, "data");
  auto ready = root() / "child-ready";
  EXPECT_EQ(testkit::run_child("hold_exclusive", {"C:\\Work\\shared.bin", ready.string()}), 0);
  ASSERT_TRUE(std::filesystem::exists(ready));
  Closer after{open(kFile, R | W, 0)};
  EXPECT_NE(after.h, INVALID_HANDLE_VALUE);
}
