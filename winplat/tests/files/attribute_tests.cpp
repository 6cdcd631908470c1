// File attributes, kept by winplat for every file of the machine, and read-only enforced in every path
// that writes, replaces or deletes.
#include "files_fixture.h"

// Checks what attributes a file or folder reports after being created, changed, renamed or
// replaced, and how they restrict later calls. Each test works under C:\Work through the helpers
// of FilesTest, sets attributes with the Windows calls and then looks at the reported attributes,
// the last error and, where a write was refused, the contents. Hidden files must be overwritten
// with matching attributes, and read-only files must withstand every way of changing or deleting
// them that the table lists.
class AttributeTest : public FilesTest {};

TEST_F(AttributeTest, AttributesReadBackAsWindowsReportsThem) {
  seed(u"C:\\Work\\f.txt", "x");
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\f.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
  // The pairs show how a value is tidied up. NORMAL only ever stands alone, so 0 reads as NORMAL,
  // and NORMAL beside other bits is dropped. DIRECTORY cannot be given to a file: DIRECTORY with
  // TEMPORARY reads back as TEMPORARY.
  struct Case {
    DWORD set;
    DWORD reads;
  } cases[] = {
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
      {0, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN},
      {FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY, FILE_ATTRIBUTE_TEMPORARY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    // Each call replaces the whole set. Nothing from the previous case may carry over, or the
    // exact comparison fails.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\f.txt", c.set));
    EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\f.txt"), c.reads);
  }
  // The folder bit is not named here but must survive, because it states what the object is and
  // cannot be cleared by a caller.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work"), DWORD{FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN});
}

TEST_F(AttributeTest, MissingPathsGiveInvalidFileAttributes) {
  // The error tells which part is at fault: the last name is missing, a folder or the drive is
  // missing, or a name contains a forbidden character.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"C:\\Work\\nothing.txt", ERROR_FILE_NOT_FOUND},
      {u"C:\\Nowhere\\nothing.txt", ERROR_PATH_NOT_FOUND},
      {u"E:\\x", ERROR_PATH_NOT_FOUND},
      {u"C:\\Work\\bad|name", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.path));
    EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(SetFileAttributesW(u"C:\\Work\\nothing.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(GetFileAttributesA("C:\\Work\\nothing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(AttributeTest, NewFilesTakeTheAttributesAskedForWithArchive) {
  // The handle shares nothing and stays open, yet the attributes can still be queried by path.
  Closer h{open(u"C:\\Work\\h.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN)};
  ASSERT_NE(h.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\h.txt"), DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE});
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\Sub", nullptr));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\Sub"), DWORD{FILE_ATTRIBUTE_DIRECTORY});
}

TEST_F(AttributeTest, OverwritingAHiddenFileMustNameItsAttributes) {
  seed(u"C:\\Work\\h.txt", "x");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\h.txt", FILE_ATTRIBUTE_HIDDEN));
  // The attributes passed must include HIDDEN if the existing file has it. NORMAL does not, so the
  // file is left alone with access denied; the same call naming HIDDEN succeeds.
  EXPECT_EQ(open(u"C:\\Work\\h.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  Closer h{open(u"C:\\Work\\h.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN)};
  EXPECT_NE(h.h, INVALID_HANDLE_VALUE);
}

TEST_F(AttributeTest, ReadOnlyRefusesEveryWriteReplaceAndDelete) {
  const char16_t* ro = u"C:\\Work\\ro.txt";
  struct Case {
    const char* what;
    // Returns true when the operation got through. The temporary Closer ends within the
    // expression, so a handle that was opened by mistake cannot cause a sharing violation in the
    // next case.
    bool (*attempt)(const char16_t* ro);
  } cases[] = {
      {"open for writing", [](const char16_t* p) { return Closer{open(p, GENERIC_WRITE)}.h != INVALID_HANDLE_VALUE; }},
      {"open for appending", [](const char16_t* p) { return Closer{open(p, FILE_APPEND_DATA)}.h != INVALID_HANDLE_VALUE; }},
      {"CREATE_ALWAYS", [](const char16_t* p) { return Closer{open(p, GENERIC_READ, 0, CREATE_ALWAYS)}.h != INVALID_HANDLE_VALUE; }},
      {"TRUNCATE_EXISTING", [](const char16_t* p) { return Closer{open(p, GENERIC_WRITE, 0, TRUNCATE_EXISTING)}.h != INVALID_HANDLE_VALUE; }},
      {"delete on close", [](const char16_t* p) {
         // Reading alone is allowed on a read-only file, as the reader further down shows. It is
         // the request to delete on close that must be refused.
         return Closer{open(p, GENERIC_READ, 0, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE)}.h != INVALID_HANDLE_VALUE;
       }},
      {"DeleteFileW", [](const char16_t* p) { return DeleteFileW(p) != FALSE; }},
      {"copy onto it", [](const char16_t* p) { return CopyFileW(u"C:\\Work\\src.txt", p, FALSE) != FALSE; }},
      {"move onto it", [](const char16_t* p) { return MoveFileExW(u"C:\\Work\\src.txt", p, MOVEFILE_REPLACE_EXISTING) != FALSE; }},
  };
  // Both files get their contents first, since the attribute set next would stand in the way of
  // writing.
  seed(ro, "keep");
  seed(u"C:\\Work\\src.txt", "new");
  ASSERT_TRUE(SetFileAttributesW(ro, FILE_ATTRIBUTE_READONLY));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.attempt(ro));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(contents(ro), "keep");
  }
  // This handle stays open during the rename and the delete that follow. It has to share deletion,
  // or both would fail with a sharing violation instead of showing what the attribute does.
  Closer reader{open(ro, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE)};
  EXPECT_NE(reader.h, INVALID_HANDLE_VALUE);
  // Renaming keeps the attribute with the file; clearing it allows the delete.
  ASSERT_TRUE(MoveFileW(ro, u"C:\\Work\\ro2.txt"));
  EXPECT_EQ(GetFileAttributesW(u"C:\\Work\\ro2.txt"), DWORD{FILE_ATTRIBUTE_READONLY});
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\ro2.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(u"C:\\Work\\ro2.txt"));
}

TEST_F(AttributeTest, AFileCreatedWhereADeletedOneWasStartsClean) {
  seed(u"C:\\Work\\x.txt", "1");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\x.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(DeleteFileW(u"C:\\Work\\x.txt"));
  // The new files have other names than the deleted one, so this catches attributes that cling to
  // something other than the path. Twenty creations give a leftover record several chances to turn
  // up, and each file must report ARCHIVE alone.
  for (int i = 0; i < 20; ++i) {
    std::u16string name = u"C:\\Work\\n" + testkit::u16(std::to_string(i)) + u".txt";
    Closer h{open(name.c_str(), GENERIC_WRITE, 0, CREATE_NEW)};
    EXPECT_EQ(GetFileAttributesW(name.c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE}) << i;
  }
}
