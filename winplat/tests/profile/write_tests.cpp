// Writing INI files: creating files, sections and keys, deleting them, keeping the rest of the file,
// encodings, win.ini, and writers in several processes.
#include "profile_fixture.h"
#include "testkit/child.h"

using testkit::u8;

namespace {
constexpr const char16_t* kIni = u"C:\\Orbell\\setup.ini";
}

TESTKIT_CHILD(profile_burst) {
  for (int i = 0; i < 25; ++i) {
    std::u16string key = testkit::u16(args.at(0) + std::to_string(i));
    if (!WritePrivateProfileStringW(u"Burst", key.c_str(), u"1", kIni)) return 1;
  }
  return 0;
}

class ProfileWriteTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    std::filesystem::create_directories(host(u"C:\\Orbell"));
  }
};

TEST_F(ProfileWriteTest, ANewFileIsWrittenInTheAnsiCodePage) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"Tape", u"Name", u"テープ", kIni));
  EXPECT_EQ(file_bytes(kIni), "[Tape]\r\nName=\x83\x65\x81\x5B\x83\x76\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Tape", u"Width", u"12", kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Model", u"A", u"1", kIni));
  ASSERT_TRUE(WritePrivateProfileStringA("Model", "B", "\x83\x65", "C:\\Orbell\\setup.ini"));
  EXPECT_EQ(file_bytes(kIni),
            "[Tape]\r\nName=\x83\x65\x81\x5B\x83\x76\r\nWidth=12\r\n[Model]\r\nA=1\r\nB=\x83\x65\r\n");
  WCHAR buf[16];
  GetPrivateProfileStringW(u"model", u"b", u"", buf, 16, kIni);
  EXPECT_EQ(u8(buf), "テ");
}

TEST_F(ProfileWriteTest, EditsKeepTheRestOfTheFileAsItWas) {
  put_file(kIni,
           "; written by hand\n"
           "[Tape]\n"
           "  Name = old value ; not a comment\n"
           "Width=12\n"
           "\n"
           "[Other]\n"
           "Keep =  this  ");
  ASSERT_TRUE(WritePrivateProfileStringW(u"TAPE", u"name", u"new", kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Tape", u"Length", u"50", kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"Added", u"yes", kIni));
  EXPECT_EQ(file_bytes(kIni),
            "; written by hand\n"
            "[Tape]\n"
            "Name=new\n"
            "Width=12\n"
            "Length=50\n"
            "\n"
            "[Other]\n"
            "Keep =  this  \n"
            "Added=yes\n");
}

TEST_F(ProfileWriteTest, NullStringDeletesTheKeyAndNullKeyTheSection) {
  put_file(kIni, "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"X", nullptr, kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u"b", nullptr, nullptr, kIni));
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"missing", nullptr, kIni));
  EXPECT_EQ(file_bytes(kIni), "[A]\r\ny=2\r\n[C]\r\nw=4\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"y", nullptr, u"C:\\Orbell\\none.ini"));
  EXPECT_FALSE(std::filesystem::exists(host(u"C:\\Orbell\\none.ini")));
}

TEST_F(ProfileWriteTest, WriteSectionReplacesTheEntries) {
  put_file(kIni, "[A]\r\nx=1\r\n; note\r\ny=2\r\n[B]\r\nz=3\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"A", u"p=7\0q=8\0", kIni));
  ASSERT_TRUE(WritePrivateProfileSectionW(u"New", u"n=1\0", kIni));
  EXPECT_EQ(file_bytes(kIni), "[A]\r\n; note\r\np=7\r\nq=8\r\n[B]\r\nz=3\r\n[New]\r\nn=1\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, kIni));
  EXPECT_EQ(file_bytes(kIni), "[A]\r\n; note\r\np=7\r\nq=8\r\n[New]\r\nn=1\r\n");
}

TEST_F(ProfileWriteTest, AFileNameWithoutAPathIsInTheWindowsDirectory) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"orbell.ini"));
  EXPECT_EQ(file_bytes(u"C:\\Windows\\orbell.ini"), "[S]\r\nk=v\r\n");
  WCHAR buf[8];
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"", buf, 8, u"ORBELL.INI"), 1u);
  EXPECT_EQ(u8(buf), "v");
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\NoSuchDir\\x.ini"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(ProfileWriteTest, Utf16FilesStayUtf16) {
  put_file(kIni, utf16_file(u"[テープ]\r\n幅=12\r\n"));
  ASSERT_TRUE(WritePrivateProfileStringW(u"テープ", u"長さ", u"50", kIni));
  EXPECT_EQ(file_bytes(kIni), utf16_file(u"[テープ]\r\n幅=12\r\n長さ=50\r\n"));
}

TEST_F(ProfileWriteTest, WinIniIsTheProfileOfTheWindowsDirectory) {
  ASSERT_TRUE(WriteProfileStringW(u"windows", u"Device", u"Orbell Label,winspool,USB001"));
  ASSERT_TRUE(WriteProfileStringW(u"windows", u"Count", u"3"));
  EXPECT_EQ(file_bytes(u"C:\\Windows\\win.ini"), "[windows]\r\nDevice=Orbell Label,winspool,USB001\r\nCount=3\r\n");
  WCHAR buf[64];
  EXPECT_EQ(GetProfileStringW(u"Windows", u"device", u"", buf, 64), 28u);
  EXPECT_EQ(u8(buf), "Orbell Label,winspool,USB001");
  EXPECT_EQ(GetProfileIntW(u"windows", u"Count", 0), 3u);
}

TEST_F(ProfileWriteTest, WritersInSeveralProcessesDoNotLoseEntries) {
  auto a = testkit::start_child("profile_burst", {"a"});
  auto b = testkit::start_child("profile_burst", {"b"});
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  WCHAR buf[1024];
  DWORD ret = GetPrivateProfileStringW(u"Burst", nullptr, u"", buf, 1024, kIni);
  EXPECT_EQ(split_list(buf, ret).size(), 50u);
}
