// Version information of files on disk, read without loading them.
#include <gtest/gtest.h>

#include <fstream>

#include "modules_fixture.h"
#include "testkit/strings.h"

namespace {

std::vector<uint8_t> version_block(LPCWSTR file) {
  DWORD handle = 123;
  DWORD size = GetFileVersionInfoSizeW(file, &handle);
  EXPECT_EQ(handle, 0u);
  if (!size) return {};
  std::vector<uint8_t> block(size);
  EXPECT_TRUE(GetFileVersionInfoW(file, 0, size, block.data()));
  return block;
}

}  // namespace

TEST_F(ModulesTest, VersionInformationOfAFileThatIsNotLoaded) {
  auto path = install("modtest_a.dll", u"C:\\Drivers");
  auto block = version_block(path.c_str());
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), nullptr);
  EXPECT_TRUE(dllmain_log().empty());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwStrucVersion, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00090001u);  // 9,1,1,0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00090001u);  // 9,1,2,3
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00020003u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileOS, VOS_NT_WINDOWS32);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                             &len));
  ASSERT_EQ(len, 4u);  // bytes: one language and code page pair
  EXPECT_EQ(translation[0], 0x0411);
  EXPECT_EQ(translation[1], 1200);

  struct Text {
    const char16_t* query;
    const char16_t* value;
  } texts[] = {
      {u"\\StringFileInfo\\041104B0\\FileVersion", u"9.1.1.0"},
      {u"\\StringFileInfo\\041104b0\\fileversion", u"9.1.1.0"},  // keys match without case
      {u"\\StringFileInfo\\041104B0\\ProductName", u"テスト製品"},
      {u"\\StringFileInfo\\041104B0\\FileDescription", u"modtest_a.dll"},
  };
  for (const auto& t : texts) {
    WCHAR* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), t.query, reinterpret_cast<LPVOID*>(&value), &len)) << testkit::u8(t.query);
    EXPECT_EQ(std::u16string(value), t.value);
    EXPECT_EQ(len, std::u16string_view(t.value).size() + 1);  // characters, with the terminator
  }
  LPVOID none = nullptr;
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &none, &len));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041104B0\\Comments", &none, &len));

  char* ansi = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\041104B0\\ProductName", reinterpret_cast<LPVOID*>(&ansi),
                             &len));
  EXPECT_EQ(std::string(ansi), "\x83\x65\x83\x58\x83\x67\x90\xBB\x95\x69");  // CP932
}

TEST_F(ModulesTest, VersionInformationErrors) {
  std::filesystem::create_directories(host(u"C:\\Data"));
  std::ofstream(host(u"C:\\Data\\readme.txt")) << "text";
  install("modtest_user.dll", u"C:\\Data");    // resources, but no version information
  install("modtest_needed.dll", u"C:\\Data");  // no resources at all
  struct Case {
    const char16_t* file;
    DWORD error;
  } cases[] = {
      {u"C:\\Data\\missing.dll", ERROR_FILE_NOT_FOUND},
      {u"C:\\Nowhere\\missing.dll", ERROR_PATH_NOT_FOUND},
      {u"C:\\Data\\modtest_user.dll", ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"C:\\Data\\modtest_needed.dll", ERROR_RESOURCE_DATA_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(c.file, nullptr), 0u) << testkit::u8(c.file);
    EXPECT_EQ(GetLastError(), c.error) << testkit::u8(c.file);
  }
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\Data\\readme.txt", nullptr), 0u);
}

TEST_F(ModulesTest, AShortVersionBufferGetsTheStartOfTheBlock) {
  auto path = install("modtest_a.dll", u"C:\\Drivers");
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 100u);
  std::vector<uint8_t> small(100, 0xCC);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, 60, small.data()));
  EXPECT_EQ(small[60], 0xCC);  // nothing written past dwLen
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  EXPECT_FALSE(VerQueryValueW(small.data(), u"\\StringFileInfo\\041104B0\\FileVersion",
                              reinterpret_cast<LPVOID*>(&fixed), &len));
}
