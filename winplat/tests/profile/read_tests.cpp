// Reading INI files: truncation returns, key and section lists, blanks and quotes, defaults, encodings.
#include "profile_fixture.h"

using testkit::u8;

namespace {
constexpr const char16_t* kIni = u"C:\\Orbell\\setup.ini";
}

class ProfileReadTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    std::filesystem::create_directories(host(u"C:\\Orbell"));
    put_file(kIni,
             "; catalogue of the package\r\n"
             "[Tape]\r\n"
             "Name=ABCDEFGH\r\n"
             "  Width  =   12 mm   \r\n"
             "Length=50\r\n"
             "; a comment is not a key\r\n"
             "\r\n"
             "[Quotes]\r\n"
             "Double=\"quoted\"\r\n"
             "Single='single'\r\n"
             "Mixed=\"mismatch'\r\n"
             "Empty=\"\"\r\n"
             "Padded= \" inner blanks \" \r\n"
             "[ Numbers ]\r\n"
             "Plain=12\r\n"
             "Negative=-5\r\n"
             "Plus=+3\r\n"
             "Trailing=7abc\r\n"
             "Word=abc\r\n"
             "Blank=\r\n");
  }
  DWORD get(const char16_t* app, const char16_t* key, const char16_t* def, WCHAR* buf, DWORD size) {
    return GetPrivateProfileStringW(app, key, def, buf, size, kIni);
  }
};

TEST_F(ProfileReadTest, AValueThatDoesNotFitIsCutAndReturnsSizeMinusOne) {
  struct Case {
    DWORD size, ret;
    const char* text;
  } cases[] = {{64, 8, "ABCDEFGH"}, {9, 8, "ABCDEFGH"}, {8, 7, "ABCDEFG"}, {2, 1, "A"}, {1, 0, ""}};
  for (const auto& c : cases) {
    WCHAR buf[64];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(get(u"Tape", u"Name", u"", buf, c.size), c.ret) << c.size;
    EXPECT_EQ(u8(buf), c.text) << c.size;
  }
  WCHAR untouched[4] = u"xyz";
  EXPECT_EQ(get(u"Tape", u"Name", u"", untouched, 0), 0u);
  EXPECT_EQ(u8(untouched), "xyz");
}

TEST_F(ProfileReadTest, KeyAndSectionListsAreCutToSizeMinusTwo) {
  // "Name\0Width\0Length\0" is 18 characters, then the final NUL.
  struct Case {
    const char16_t* app;
    DWORD size, ret;
    std::vector<std::string> items;
  } cases[] = {
      {u"Tape", 64, 18, {"Name", "Width", "Length"}},
      {u"Tape", 19, 18, {"Name", "Width", "Length"}},
      {u"Tape", 18, 16, {"Name", "Width", "Lengt"}},
      {u"Tape", 9, 7, {"Name", "Wi"}},
      {u"tape", 3, 1, {"N"}},
      {nullptr, 64, 20, {"Tape", "Quotes", "Numbers"}},
      {nullptr, 10, 8, {"Tape", "Quo"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.app ? "keys" : "sections") + " size " + std::to_string(c.size));
    WCHAR buf[64];
    std::fill(std::begin(buf), std::end(buf), u'#');
    DWORD ret = get(c.app, nullptr, u"unused", buf, c.size);
    EXPECT_EQ(ret, c.ret);
    EXPECT_EQ(split_list(buf, ret), c.items);
    // Complete: the last name's NUL, then the final one. Cut: two NULs after the characters counted.
    bool cut = ret + 2 == c.size;
    EXPECT_EQ(buf[cut ? ret + 1 : ret - 1], u'\0');
    EXPECT_EQ(buf[ret], u'\0');
  }
  WCHAR buf[64];
  DWORD ret = GetPrivateProfileSectionNamesW(buf, 64, kIni);
  EXPECT_EQ(split_list(buf, ret), (std::vector<std::string>{"Tape", "Quotes", "Numbers"}));
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 10, kIni), 8u);
}

TEST_F(ProfileReadTest, BlanksAndMatchingQuotesAreStripped) {
  struct Case {
    const char16_t* app;
    const char16_t* key;
    const char* value;
  } cases[] = {{u"Tape", u"Width", "12 mm"},
               {u"TAPE", u"width", "12 mm"},
               {u"Quotes", u"Double", "quoted"},
               {u"Quotes", u"Single", "single"},
               {u"Quotes", u"Mixed", "\"mismatch'"},
               {u"Quotes", u"Empty", ""},
               {u"Quotes", u"Padded", " inner blanks "},
               {u"Numbers", u"Plain", "12"}};
  for (const auto& c : cases) {
    WCHAR buf[64];
    get(c.app, c.key, u"default", buf, 64);
    EXPECT_EQ(u8(buf), c.value) << u8(c.app) << "/" << u8(c.key);
  }
}

TEST_F(ProfileReadTest, MissingEntriesGiveTheDefaultWithoutTrailingBlanks) {
  struct Case {
    const char16_t* app;
    const char16_t* key;
    const char16_t* def;
    const char16_t* file;
    DWORD size;
    const char* text;
  } cases[] = {
      {u"Tape", u"Missing", u"fallback  ", kIni, 64, "fallback"},
      {u"Nowhere", u"Name", u"  lead kept", kIni, 64, "  lead kept"},
      {u"Tape", u";", nullptr, kIni, 64, ""},
      {u"Tape", u"Name", u"absent file", u"C:\\Orbell\\none.ini", 64, "absent file"},
      {u"Tape", u"Missing", u"fallback", kIni, 5, "fall"},
  };
  for (const auto& c : cases) {
    WCHAR buf[64];
    SetLastError(0);
    DWORD ret = GetPrivateProfileStringW(c.app, c.key, c.def, buf, c.size, c.file);
    EXPECT_EQ(u8(buf), c.text);
    EXPECT_EQ(ret, std::strlen(c.text));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
}

TEST_F(ProfileReadTest, IntegersReadTheLeadingDigits) {
  struct Case {
    const char16_t* key;
    UINT value;
  } cases[] = {{u"Plain", 12},  {u"Negative", static_cast<UINT>(-5)},
               {u"Plus", 3},    {u"Trailing", 7},
               {u"Word", 0},    {u"Blank", 77},
               {u"Missing", 77}};
  for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileIntW(u"Numbers", c.key, 77, kIni), c.value) << u8(c.key);
  EXPECT_EQ(GetPrivateProfileIntA("Numbers", "Plain", 0, "C:\\Orbell\\setup.ini"), 12u);
}

TEST_F(ProfileReadTest, SectionEntriesAreCutToSizeMinusTwo) {
  WCHAR buf[64];
  DWORD ret = GetPrivateProfileSectionW(u"Numbers", buf, 64, kIni);
  EXPECT_EQ(split_list(buf, ret),
            (std::vector<std::string>{"Plain=12", "Negative=-5", "Plus=+3", "Trailing=7abc", "Word=abc", "Blank="}));
  EXPECT_EQ(ret, 59u);
  ret = GetPrivateProfileSectionW(u"Numbers", buf, 12, kIni);
  EXPECT_EQ(ret, 10u);
  EXPECT_EQ(split_list(buf, ret), (std::vector<std::string>{"Plain=12", "N"}));
  EXPECT_EQ(GetPrivateProfileSectionW(u"Nowhere", buf, 64, kIni), 0u);
}

TEST_F(ProfileReadTest, Utf16FilesWithAByteOrderMarkAreReadAsUtf16) {
  put_file(u"C:\\Orbell\\wide.ini", utf16_file(u"[テープ]\r\n幅=12mm ﾃｰﾌﾟ\r\n"));
  WCHAR buf[32];
  EXPECT_EQ(GetPrivateProfileStringW(u"テープ", u"幅", u"", buf, 32, u"C:\\Orbell\\wide.ini"), 9u);
  EXPECT_EQ(u8(buf), "12mm ﾃｰﾌﾟ");
}

TEST_F(ProfileReadTest, OtherFilesAreInTheAnsiCodePage) {
  // [テープ] / 名前=回転ラベル in code page 932.
  put_file(u"C:\\Orbell\\ansi.ini",
           "[\x83\x65\x81\x5B\x83\x76]\r\n\x96\xBC\x91\x4F=\x89\xF1\x93\x5D\x83\x89\x83\x78\x83\x8B\r\n");
  WCHAR buf[32];
  EXPECT_EQ(GetPrivateProfileStringW(u"テープ", u"名前", u"", buf, 32, u"C:\\Orbell\\ansi.ini"), 5u);
  EXPECT_EQ(u8(buf), "回転ラベル");
  char narrow[32];
  EXPECT_EQ(
      GetPrivateProfileStringA("\x83\x65\x81\x5B\x83\x76", "\x96\xBC\x91\x4F", "", narrow, 32, "C:\\Orbell\\ansi.ini"),
      10u);
  EXPECT_EQ(std::string(narrow), "\x89\xF1\x93\x5D\x83\x89\x83\x78\x83\x8B");
  // The A form counts bytes: 10 bytes do not fit in 10.
  EXPECT_EQ(
      GetPrivateProfileStringA("\x83\x65\x81\x5B\x83\x76", "\x96\xBC\x91\x4F", "", narrow, 10, "C:\\Orbell\\ansi.ini"),
      9u);
}
