// Names and folders: temporary file names, full and long paths, the current directory, the volume.
#include <set>

#include "files_fixture.h"

class NamesTest : public FilesTest {};

TEST_F(NamesTest, TempFileNamesAreUniqueAndCreatedWhenTheNumberIsLeftToWindows) {
  std::set<std::u16string> names;
  for (int i = 0; i < 40; ++i) {
    WCHAR name[MAX_PATH];
    UINT n = GetTempFileNameW(u"C:\\Work", u"prefix", 0, name);
    ASSERT_NE(n, 0u) << GetLastError();
    EXPECT_LE(n, 0xFFFFu);
    std::u16string s(name);
    EXPECT_TRUE(s.starts_with(u"C:\\Work\\pre")) << testkit::u8(s);
    EXPECT_TRUE(s.ends_with(u".TMP")) << testkit::u8(s);
    std::u16string hex = s.substr(11, s.size() - 15);
    EXPECT_FALSE(hex.empty());
    EXPECT_LE(hex.size(), 4u);
    EXPECT_EQ(hex.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos) << testkit::u8(s);
    EXPECT_TRUE(exists(s));
    names.insert(s);
  }
  EXPECT_EQ(names.size(), 40u);
}

TEST_F(NamesTest, TempFileNameWithANumberOnlyBuildsTheName) {
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\Work\\", u"ab", 0x1234A, name), 0x1234Au);
  EXPECT_EQ(testkit::u8(name), "C:\\Work\\ab234A.TMP");  // only the low 16 bits are used
  EXPECT_FALSE(exists(name));
  EXPECT_EQ(GetTempFileNameW(u"C:\\Nowhere", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
}

TEST_F(NamesTest, FullPathNamesAndTheirFilePart) {
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work"));
  struct Case {
    const char16_t* in;
    const char* full;
    const char* file_part;  // nullptr: none
  } cases[] = {
      {u"C:\\Windows\\..\\Temp\\a.txt", "C:\\Temp\\a.txt", "a.txt"},
      {u"notes.txt", "C:\\Work\\notes.txt", "notes.txt"},
      {u"..\\x", "C:\\x", "x"},
      {u"\\Users\\Public\\", "C:\\Users\\Public\\", nullptr},
      {u"C:/Windows/System32", "C:\\Windows\\System32", "System32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.in));
    WCHAR buf[MAX_PATH];
    LPWSTR part = buf;
    DWORD n = GetFullPathNameW(c.in, MAX_PATH, buf, &part);
    EXPECT_EQ(testkit::u8(buf), c.full);
    EXPECT_EQ(n, std::string(c.full).size());
    if (c.file_part) {
      EXPECT_EQ(testkit::u8(part), c.file_part);
    } else {
      EXPECT_EQ(part, nullptr);
    }
  }
  WCHAR small[4] = {u'z', 0};
  EXPECT_EQ(GetFullPathNameW(u"C:\\Temp\\a.txt", 4, small, nullptr), 14u);  // needed, with the NUL
  EXPECT_EQ(small[0], u'z');
}

TEST_F(NamesTest, CurrentDirectoryFollowsTheSizeProtocol) {
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work\\"));
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), 8u);  // "C:\Work" and the NUL
  WCHAR buf[MAX_PATH];
  EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, buf), 7u);
  EXPECT_EQ(testkit::u8(buf), "C:\\Work");
  seed(u"C:\\Work\\f.txt", "x");
  EXPECT_EQ(GetFileAttributesW(u"f.txt"), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Work\\none"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Work\\f.txt"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
}

TEST_F(NamesTest, LongAndShortNamesAreTheNameGiven) {
  seed(u"C:\\Work\\Long File Name.text", "x");
  WCHAR buf[MAX_PATH];
  EXPECT_EQ(GetLongPathNameW(u"C:\\Work\\Long File Name.text", buf, MAX_PATH), 27u);
  EXPECT_EQ(testkit::u8(buf), "C:\\Work\\Long File Name.text");
  EXPECT_EQ(GetShortPathNameW(u"C:\\Work\\Long File Name.text", nullptr, 0), 28u);
  EXPECT_EQ(GetLongPathNameW(u"C:\\Work\\none.txt", buf, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}

TEST_F(NamesTest, DriveCIsTheOneFixedDrive) {
  EXPECT_EQ(GetDriveTypeW(u"C:\\"), UINT{DRIVE_FIXED});
  EXPECT_EQ(GetDriveTypeW(u"c:"), UINT{DRIVE_FIXED});
  EXPECT_EQ(GetDriveTypeW(nullptr), UINT{DRIVE_FIXED});
  EXPECT_EQ(GetDriveTypeW(u"D:\\"), UINT{DRIVE_NO_ROOT_DIR});
  EXPECT_EQ(GetLogicalDrives(), 0x4u);
  ULARGE_INTEGER avail{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &avail, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(free.QuadPart, total.QuadPart);
  EXPECT_LE(avail.QuadPart, free.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\Nowhere\\", &avail, nullptr, nullptr));
}
