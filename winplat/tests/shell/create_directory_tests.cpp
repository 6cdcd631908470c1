// SHCreateDirectoryExW: every missing folder of a path, each made through CreateDirectoryW so the
// folder it is made in decides whether the caller may, and the descriptor given for the last one.
#include <sddl.h>
#include <shlobj.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/files_control.h>
#include <winplat/process_control.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

class CreateDirectoryTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::SetMachineSetting("users", "Alice", "user");  // a plain user; the process is an administrator
    std::filesystem::create_directories(host(u"C:\\Work"));
  }
  void TearDown() override {
    RevertToSelf();
    MachineTest::TearDown();
  }
  bool exists(std::u16string_view path) { return std::filesystem::exists(host(path)); }
  void seed(std::u16string_view path, const std::string& text) { std::ofstream(host(path)) << text; }
};

// Acts as `account` on this thread ("" stays the process).
bool act_as(const std::string& account) {
  if (account.empty()) return true;
  HANDLE t = winplat::CreateSessionToken(account, 1);
  BOOL ok = ImpersonateLoggedOnUser(t);
  CloseHandle(t);
  return ok;
}

TEST_F(CreateDirectoryTest, MakesEveryMissingFolderAndGivesTheLastTheDescriptor) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1,
                                                                   &sa.lpSecurityDescriptor, nullptr));
  SetLastError(kSentinel);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Work\\a\\b\\c", &sa), ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\a\\b\\c"), u"D:P(A;OICI;FA;;;WD)");
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\a"),
            u"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)");
  seed(u"C:\\Work\\a\\file", "x");
  struct Case {
    const char* account;
    const char16_t* path;
    int result;
  } cases[] = {
      {"", u"C:\\Work\\a\\b\\c", ERROR_ALREADY_EXISTS},
      {"", u"C:\\Work\\a\\b\\c\\", ERROR_ALREADY_EXISTS},
      {"", u"C:\\Work\\a\\file", ERROR_FILE_EXISTS},
      {"", u"C:\\Work\\a\\file\\below", ERROR_PATH_NOT_FOUND},
      {"", u"Work\\relative", ERROR_BAD_PATHNAME},
      {"", u"C:\\Work\\x\\y", ERROR_SUCCESS},
      {"Alice", u"C:\\Program Files\\Orbell\\Data", ERROR_ACCESS_DENIED},
      {"Alice", u"C:\\Work\\a\\b\\c\\d\\e", ERROR_SUCCESS},  // c grants everyone everything
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(act_as(c.account));
    SetLastError(kSentinel);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path, nullptr), c.result) << testkit::u8(c.path);
    EXPECT_EQ(GetLastError(), DWORD(c.result)) << testkit::u8(c.path);
    RevertToSelf();
  }
  EXPECT_FALSE(exists(u"C:\\Program Files\\Orbell"));
  std::u16string long_path = u"C:\\Work\\" + std::u16string(240, u'n');
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, long_path.c_str(), nullptr), ERROR_FILENAME_EXCED_RANGE);
  winplat::FailNext("SHCreateDirectoryExW", ERROR_DISK_FULL);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\Work\\failed", nullptr), ERROR_DISK_FULL);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
  EXPECT_FALSE(exists(u"C:\\Work\\failed"));
  LocalFree(sa.lpSecurityDescriptor);
}

}  // namespace
