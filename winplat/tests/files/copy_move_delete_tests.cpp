// Copying, moving and deleting files and folders.
#include "files_fixture.h"

// Follows files and folders through CopyFile, MoveFile, DeleteFile and the directory calls,
// covering both what is carried over and which error each refusal leaves. Tests seed small files
// whose contents differ, so that reading them back tells which file ended up where and whether a
// refused call changed anything. Several tests hold a handle on the target while copying or
// moving, because the share mode of that handle decides whether the target may be overwritten or
// replaced.
class CopyMoveDeleteTest : public FilesTest {};

namespace {
// Joins the two 32-bit halves of the FILETIME into one number that can be compared. A path that
// cannot be queried gives 0, which cannot be mistaken for the time the test expects.
uint64_t write_time(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &d)) return 0;
  return (uint64_t{d.ftLastWriteTime.dwHighDateTime} << 32) | d.ftLastWriteTime.dwLowDateTime;
}
}  // namespace

TEST_F(CopyMoveDeleteTest, CopyTakesContentsAttributesAndLastWriteTime) {
  seed(u"C:\\Work\\a.txt", "payload");
  {
    // Changing the time needs only the right to write attributes, not data. The block closes the
    // handle before the copy starts.
    Closer h{open(u"C:\\Work\\a.txt", FILE_WRITE_ATTRIBUTES)};
    // The first moment of the year 2000 in UTC, counted in steps of 100 nanoseconds from 1601. A
    // date so far back cannot be confused with the time of the copy itself.
    const uint64_t y2000 = 125911584000000000ull;
    FILETIME t{static_cast<DWORD>(y2000), static_cast<DWORD>(y2000 >> 32)};
    ASSERT_TRUE(SetFileTime(h.h, nullptr, nullptr, &t));
  }
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\a.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", TRUE)) << GetLastError();
  EXPECT_EQ(contents(u"C:\\Work\\b.txt"), "payload");
  // The mask leaves out other bits such as ARCHIVE, so the test demands only that the two
  // attributes set on the source arrive.
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\b.txt") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
            DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(write_time(u"C:\\Work\\b.txt"), 125911584000000000ull);
}

TEST_F(CopyMoveDeleteTest, CopyFailuresCarryTheirErrors) {
  seed(u"C:\\Work\\a.txt", "new");
  seed(u"C:\\Work\\b.txt", "old");
  // Besides missing files and folders, the rows cover a copy of a file onto itself, which is a
  // sharing violation, and a folder as source, which is denied.
  struct Case {
    const char16_t* from;
    const char16_t* to;
    BOOL fail_if_exists;
    DWORD error;
  } cases[] = {
      {u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", TRUE, ERROR_FILE_EXISTS},
      {u"C:\\Work\\none.txt", u"C:\\Work\\c.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {u"C:\\Work\\a.txt", u"C:\\Nowhere\\c.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {u"C:\\Work\\a.txt", u"C:\\Work\\a.txt", FALSE, ERROR_SHARING_VIOLATION},
      {u"C:\\Work", u"C:\\Work2", FALSE, ERROR_ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.from) + " -> " + testkit::u8(c.to));
    EXPECT_FALSE(CopyFileW(c.from, c.to, c.fail_if_exists));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Neither the refused overwrite nor the copy of a.txt onto itself may have emptied a file.
  EXPECT_EQ(contents(u"C:\\Work\\b.txt"), "old");
  EXPECT_EQ(contents(u"C:\\Work\\a.txt"), "new");
}

TEST_F(CopyMoveDeleteTest, CopyOntoAnOpenTargetNeedsItsShareWrite) {
  seed(u"C:\\Work\\a.txt", "new");
  seed(u"C:\\Work\\b.txt", "old");
  {
    // A copy opens the existing target for writing. This handle shares reading and deletion but
    // not writing, so the copy is refused; sharing deletion does not help.
    Closer holder{open(u"C:\\Work\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE)};
    EXPECT_FALSE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", FALSE));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(contents(u"C:\\Work\\b.txt"), "old");
  }
  // Now writing is shared and deletion is not. The copy must therefore write into the existing
  // file and may not swap in a new one.
  Closer sharing{open(u"C:\\Work\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE)};
  ASSERT_TRUE(CopyFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", FALSE));
  char buf[8] = {};
  DWORD n = 0;
  ASSERT_TRUE(ReadFile(sharing.h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "new");  // the same file, overwritten in place
}

TEST_F(CopyMoveDeleteTest, CopyExCanBeCancelled) {
  seed(u"C:\\Work\\a.txt", "data");
  // The flag is already set when the call starts, so the copy must stop and leave no partial
  // target behind.
  BOOL cancel = TRUE;
  EXPECT_FALSE(CopyFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", nullptr, nullptr, &cancel, 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_REQUEST_ABORTED});
  EXPECT_FALSE(exists(u"C:\\Work\\b.txt"));
  cancel = FALSE;
  EXPECT_TRUE(CopyFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", nullptr, nullptr, &cancel, 0));
  // The copy just before created b.txt, which is why the flag now has something to object to. No
  // cancel pointer is passed, which is allowed.
  EXPECT_FALSE(CopyFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", nullptr, nullptr, nullptr, COPY_FILE_FAIL_IF_EXISTS));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_EXISTS});
}

TEST_F(CopyMoveDeleteTest, MoveRenamesReplacesOnlyWhenAskedAndChangesCase) {
  seed(u"C:\\Work\\a.txt", "A");
  seed(u"C:\\Work\\b.txt", "B");
  EXPECT_FALSE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", 0));
  // A move reports an existing target as ERROR_ALREADY_EXISTS, whereas a copy reports
  // ERROR_FILE_EXISTS for the same situation.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  EXPECT_FALSE(MoveFileW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  {
    // Replacing by a move removes the old target, so its open handles must share deletion. Sharing
    // writes, which is enough for a copy, is not enough here.
    Closer target{open(u"C:\\Work\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE)};
    EXPECT_FALSE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  }
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(contents(u"C:\\Work\\b.txt"), "A");
  // The new name matches the old one when case is ignored, so the file finds itself at the target.
  // That must not count as an existing file, and the listing must show the new spelling.
  ASSERT_TRUE(MoveFileW(u"C:\\Work\\b.txt", u"C:\\Work\\B.TXT"));
  EXPECT_EQ(testkit::list_folder(u"C:\\Work"), std::vector<std::string>{"B.TXT"});
  EXPECT_FALSE(MoveFileW(u"C:\\Work\\none.txt", u"C:\\Work\\c.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_FALSE(MoveFileW(u"C:\\Work\\B.TXT", u"C:\\Nowhere\\c.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\Dir", nullptr));
  ASSERT_TRUE(MoveFileW(u"C:\\Work\\Dir", u"C:\\Work\\Dir2"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\Dir2"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
}

TEST_F(CopyMoveDeleteTest, DeleteAndFoldersFailAsWindowsDoes) {
  seed(u"C:\\Work\\f.txt", "x");
  // The seeded f.txt serves several rows: it occupies the name of a folder to be created, it is
  // not a folder when removal is tried, and it keeps C:\Work from being empty.
  struct Case {
    const char* what;
    BOOL (*call)();
    DWORD error;
  } cases[] = {
      {"DeleteFileW on a folder", [] { return DeleteFileW(u"C:\\Work"); }, ERROR_ACCESS_DENIED},
      {"DeleteFileW on nothing", [] { return DeleteFileW(u"C:\\Work\\none.txt"); }, ERROR_FILE_NOT_FOUND},
      {"DeleteFileW without folder", [] { return DeleteFileW(u"C:\\None\\x.txt"); }, ERROR_PATH_NOT_FOUND},
      {"CreateDirectoryW existing", [] { return CreateDirectoryW(u"C:\\Work", nullptr); }, ERROR_ALREADY_EXISTS},
      {"CreateDirectoryW over a file", [] { return CreateDirectoryW(u"C:\\Work\\f.txt", nullptr); }, ERROR_ALREADY_EXISTS},
      {"CreateDirectoryW without parent", [] { return CreateDirectoryW(u"C:\\Work\\a\\b", nullptr); }, ERROR_PATH_NOT_FOUND},
      {"RemoveDirectoryW not empty", [] { return RemoveDirectoryW(u"C:\\Work"); }, ERROR_DIR_NOT_EMPTY},
      {"RemoveDirectoryW on a file", [] { return RemoveDirectoryW(u"C:\\Work\\f.txt"); }, ERROR_DIRECTORY},
      {"RemoveDirectoryW on nothing", [] { return RemoveDirectoryW(u"C:\\Work\\none"); }, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), c.error);
  }
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\Empty", nullptr));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\Work\\Empty"));
  EXPECT_TRUE(DeleteFileW(u"C:\\Work\\f.txt"));
  // An empty listing also shows that the refused calls created nothing, such as the folder "a" on
  // the way to "a\b".
  EXPECT_EQ(testkit::list_folder(u"C:\\Work"), std::vector<std::string>{});
}
