// Moves and deletions put off until the next restart: recorded in the registry exactly as Windows keeps
// them, carried out by the simulated restart and not before.
#include <winplat/files_control.h>
#include <winplat/control.h>

#include "files_fixture.h"

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// The raw REG_MULTI_SZ as the session manager reads it, or nullopt when the value is missing.
std::optional<std::u16string> raw_value() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::u16string> out;
  if (RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::u16string data(size / 2, u'\0');
    RegQueryValueExW(key, u"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    EXPECT_EQ(type, DWORD{REG_MULTI_SZ});
    out = data;
  }
  RegCloseKey(key);
  return out;
}

}  // namespace

class RebootTest : public FilesTest {};

TEST_F(RebootTest, DelayedOperationsAreRecordedAsWindowsKeepsThem) {
  seed(u"C:\\Work\\new.dll", "new");
  seed(u"C:\\Work\\old.dll", "old");
  seed(u"C:\\Work\\stale.log", "log");
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\new.dll", u"C:\\Work\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\stale.log", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(u"c:\\work\\x.tmp", u"C:\\Work\\y.tmp", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(winplat::PendingRenames(), (Pairs{{u"\\??\\C:\\Work\\new.dll", u"!\\??\\C:\\Work\\old.dll"},
                                              {u"\\??\\C:\\Work\\stale.log", u""},
                                              {u"\\??\\C:\\work\\x.tmp", u"\\??\\C:\\Work\\y.tmp"}}));
  std::u16string expected = u"\\??\\C:\\Work\\new.dll";
  expected += u'\0';
  expected += u"!\\??\\C:\\Work\\old.dll";
  expected += u'\0';
  expected += u"\\??\\C:\\Work\\stale.log";
  expected += u'\0';
  expected += u'\0';  // the deletion's empty target
  expected += u"\\??\\C:\\work\\x.tmp";
  expected += u'\0';
  expected += u"\\??\\C:\\Work\\y.tmp";
  expected += u'\0';
  expected += u'\0';
  EXPECT_EQ(raw_value(), expected);
  // Nothing happens before the restart.
  EXPECT_EQ(contents(u"C:\\Work\\new.dll"), "new");
  EXPECT_EQ(contents(u"C:\\Work\\old.dll"), "old");
  EXPECT_TRUE(exists(u"C:\\Work\\stale.log"));
}

TEST_F(RebootTest, RestartCarriesThemOutInOrderAndClearsTheValue) {
  seed(u"C:\\Work\\new.dll", "new");
  seed(u"C:\\Work\\old.dll", "old");
  seed(u"C:\\Work\\keep.dll", "keep");
  seed(u"C:\\Work\\stale.log", "log");
  seed(u"C:\\Work\\first.txt", "first");
  // Held open without FILE_SHARE_DELETE now: that is exactly why the replacement waits for the restart.
  Closer in_use{open(u"C:\\Work\\old.dll", GENERIC_READ, FILE_SHARE_READ)};
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\new.dll", u"C:\\Work\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\new.dll", u"C:\\Work\\keep.dll", MOVEFILE_DELAY_UNTIL_REBOOT));  // source gone by then
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\first.txt", u"C:\\Work\\keep.dll", MOVEFILE_DELAY_UNTIL_REBOOT));  // no replace
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\stale.log", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\first.txt", u"C:\\Work\\second.txt", MOVEFILE_DELAY_UNTIL_REBOOT));
  CloseHandle(in_use.h);
  in_use.h = INVALID_HANDLE_VALUE;
  EXPECT_EQ(winplat::SimulateReboot(), 3u);
  EXPECT_EQ(testkit::list_folder(u"C:\\Work"), (std::vector<std::string>{"keep.dll", "old.dll", "second.txt"}));
  EXPECT_EQ(contents(u"C:\\Work\\old.dll"), "new");
  EXPECT_EQ(contents(u"C:\\Work\\keep.dll"), "keep");
  EXPECT_EQ(contents(u"C:\\Work\\second.txt"), "first");
  EXPECT_EQ(raw_value(), std::nullopt);
  EXPECT_TRUE(winplat::PendingRenames().empty());
  EXPECT_EQ(winplat::SimulateReboot(), 0u);
}

TEST_F(RebootTest, OnlyAnAdministratorMayRecordOne) {
  seed(u"C:\\Work\\a.txt", "a");
  EXPECT_FALSE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  winplat::SetMachineSetting("machine", "User", "Guest");
  EXPECT_FALSE(MoveFileExW(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_TRUE(winplat::PendingRenames().empty());
}
