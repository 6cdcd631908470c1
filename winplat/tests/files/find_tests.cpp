// FindFirstFileW and friends: Windows' wildcard rules, the entries and their order, the errors.
#include <algorithm>

#include "files_fixture.h"

class FindTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    for (const char* name : {"README", "a.txt", "b.TXT", "notes.txt.bak", "data.tx", "file1.txt", "file.txt", "x.y.z"})
      seed(u"C:\\Work\\" + testkit::u16(name), "12345");
    std::filesystem::create_directory(host(u"C:\\Work\\Sub"));
  }

  // Names found for the pattern, in the order returned; the error when nothing is found.
  std::vector<std::string> find(const std::u16string& spec, DWORD* error = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(spec.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
      if (error) *error = GetLastError();
      return names;
    }
    do names.push_back(testkit::u8(data.cFileName));
    while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
    EXPECT_TRUE(FindClose(h));
    return names;
  }
};

TEST_F(FindTest, WildcardsMatchAsOnWindows) {
  struct Case {
    const char* pattern;
    std::vector<std::string> names;  // sorted
  } cases[] = {
      {"*", {".", "..", "README", "Sub", "a.txt", "b.TXT", "data.tx", "file.txt", "file1.txt", "notes.txt.bak", "x.y.z"}},
      {"*.*", {".", "..", "README", "Sub", "a.txt", "b.TXT", "data.tx", "file.txt", "file1.txt", "notes.txt.bak", "x.y.z"}},
      {"*.txt", {"a.txt", "b.TXT", "file.txt", "file1.txt"}},
      {"*.", {".", "..", "README", "Sub"}},
      {"?.txt", {"a.txt", "b.TXT"}},
      {"file?.txt", {"file.txt", "file1.txt"}},
      {"*.tx?", {"a.txt", "b.TXT", "data.tx", "file.txt", "file1.txt"}},
      {"??????", {"README", "Sub"}},
      {"A.TXT", {"a.txt"}},
      {"readme", {"README"}},
      {"x.*", {"x.y.z"}},
      {"*z", {"x.y.z"}},
      {"s*", {"Sub"}},
      {"*.bak", {"notes.txt.bak"}},
      {"*txt*", {"a.txt", "b.TXT", "file.txt", "file1.txt", "notes.txt.bak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto got = find(u"C:\\Work\\" + testkit::u16(c.pattern));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.names);
  }
}

TEST_F(FindTest, DotEntriesComeFirstThenNamesWithoutCase) {
  EXPECT_EQ(find(u"C:\\Work\\*"), (std::vector<std::string>{".", "..", "a.txt", "b.TXT", "data.tx", "file.txt",
                                                             "file1.txt", "notes.txt.bak", "README", "Sub", "x.y.z"}));
  auto top = find(u"C:\\*");
  EXPECT_TRUE(std::find(top.begin(), top.end(), ".") == top.end()) << "the root has no . entry";
  EXPECT_TRUE(std::find(top.begin(), top.end(), "Windows") != top.end());
}

TEST_F(FindTest, EntriesCarryAttributesSizesAndNoShortName) {
  ASSERT_TRUE(SetFileAttributesW(u"C:\\Work\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(u"C:\\Work\\a.txt", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD{FILE_ATTRIBUTE_HIDDEN});
  EXPECT_EQ(data.nFileSizeLow, 5u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.cAlternateFileName[0], u'\0');
  EXPECT_FALSE(FindNextFileW(h, &data));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
  FindClose(h);
  h = FindFirstFileW(u"C:\\Work\\Sub", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, DWORD{FILE_ATTRIBUTE_DIRECTORY});
  FindClose(h);
  WIN32_FIND_DATAA narrow;
  h = FindFirstFileA("C:\\Work\\*.bak", &narrow);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "notes.txt.bak");
  EXPECT_FALSE(FindNextFileA(h, &narrow));
  FindClose(h);
}

TEST_F(FindTest, FailuresTellNoMatchFromNoFolder) {
  struct Case {
    const char16_t* spec;
    DWORD error;
  } cases[] = {
      {u"C:\\Work\\*.none", ERROR_FILE_NOT_FOUND},
      {u"C:\\Work\\missing.txt", ERROR_FILE_NOT_FOUND},
      {u"C:\\Nowhere\\*", ERROR_PATH_NOT_FOUND},
      {u"C:\\Work\\", ERROR_FILE_NOT_FOUND},
      {u"C:\\Work\\a|b*", ERROR_INVALID_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.spec));
    DWORD error = 0;
    EXPECT_TRUE(find(c.spec, &error).empty());
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(FindTest, FindFirstFileExCanAskForFoldersOnly) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW(u"C:\\Work\\s*", FindExInfoBasic, &data, FindExSearchLimitToDirectories, nullptr, 0);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(testkit::u8(data.cFileName), "Sub");
  FindClose(h);
  h = FindFirstFileExW(u"C:\\Work\\readme", FindExInfoStandard, &data, FindExSearchNameMatch, nullptr,
                       FIND_FIRST_EX_CASE_SENSITIVE);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}
