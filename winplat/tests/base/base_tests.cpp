// Machine root, Windows path resolution, handles and fault switches.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <fstream>

#include "base/handles.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
namespace paths = winplat::paths;

class BaseTest : public testkit::MachineTest {};

TEST_F(BaseTest, FullPathNormalisesLikeWindows) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: not on this machine's drive C:
  } cases[] = {
      {"C:\\Windows\\System32", "C:\\Windows\\System32"},
      {"c:/windows/./temp/../inf/", "C:\\windows\\inf"},
      {"\\\\?\\C:\\Users\\Public", "C:\\Users\\Public"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"\\Temp\\a.txt", "C:\\Temp\\a.txt"},
      {"drivers", "C:\\Windows\\System32\\drivers"},
      {"C:\\dir\\name. ", "C:\\dir\\name"},
      {"D:\\data", nullptr},
      {"\\\\server\\share\\x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = paths::full_path(u16(c.in));
    if (!c.out) {
      EXPECT_FALSE(got.has_value()) << c.in;
    } else {
      ASSERT_TRUE(got.has_value()) << c.in;
      EXPECT_EQ(testkit::u8(*got), c.out) << c.in;
    }
  }
}

TEST_F(BaseTest, HostPathsMatchWithoutCaseAndStayInsideDriveC) {
  auto sys = paths::to_host(u"c:\\WINDOWS\\system32");
  ASSERT_TRUE(sys);
  EXPECT_EQ(*sys, root() / "drive_c/Windows/System32");
  auto fresh = paths::to_host(u"C:\\windows\\NewDir\\File.TXT");
  EXPECT_EQ(*fresh, root() / "drive_c/Windows/NewDir/File.TXT");
  auto escape = paths::to_host(u"C:\\..\\..\\..\\etc\\passwd");
  EXPECT_EQ(*escape, root() / "drive_c/etc/passwd");
  EXPECT_EQ(testkit::u8(*paths::to_windows(root() / "drive_c/Windows/Inf")), "C:\\Windows\\Inf");
  EXPECT_FALSE(paths::to_windows(root() / "registry.db"));
}

TEST_F(BaseTest, CaseFoldingCoversTheScriptsOfNames) {
  EXPECT_TRUE(winplat::equal_nocase(u"ÄBC ΑΒΓ Жж ｆｏｏ", u"äbc αβγ жЖ ＦＯＯ"));
  EXPECT_LT(winplat::compare_nocase(u"abc", u"ABD"), 0);
  EXPECT_EQ(winplat::to_utf8(winplat::from_utf8("12mmテープ \xF0\x9F\x96\xA8")), "12mmテープ \xF0\x9F\x96\xA8");
  EXPECT_EQ(winplat::from_utf8("\xC3"), u"\uFFFD");
}

TEST_F(BaseTest, HandlesCloseOnceAndDuplicatesShareTheObject) {
  struct Probe : winplat::KernelObject {
    bool* alive;
    explicit Probe(bool* a) : alive(a) { *alive = true; }
    ~Probe() override { *alive = false; }
    const char* type_name() const override { return "Probe"; }
  };
  bool alive = false;
  HANDLE h = winplat::handle_insert(std::make_shared<Probe>(&alive));
  HANDLE dup = nullptr;
  ASSERT_TRUE(DuplicateHandle(winplat::pseudo_current_process(), h, winplat::pseudo_current_process(), &dup, 0,
                              FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_TRUE(alive);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(CloseHandle(dup));
  EXPECT_FALSE(alive);
}

TEST_F(BaseTest, FaultSwitchesFireAfterTheGivenCalls) {
  winplat::FailNext("Thing", ERROR_NOT_ENOUGH_MEMORY, 2, 2);
  std::vector<DWORD> seen;
  for (int i = 0; i < 6; ++i) seen.push_back(winplat::TakeFault("Thing").value_or(0));
  EXPECT_EQ(seen, (std::vector<DWORD>{0, 0, 8, 8, 0, 0}));
}

TESTKIT_CHILD(fault_from_ini) {
  // The switch comes from machine.ini, written by the parent process.
  int fired = 0;
  for (int i = 0; i < 5; ++i) fired += winplat::TakeFault("WritePrinter").has_value() ? 1 << i : 0;
  return fired;
}

TEST_F(BaseTest, MachineIniSettingsAndFaultsReachAnotherProcess) {
  winplat::SetMachineSetting("faults", "WritePrinter", "31,1,2");
  winplat::SetMachineSetting("machine", "ComputerName", "LABELHOST");
  EXPECT_EQ(winplat::MachineSetting("MACHINE", "computername"), "LABELHOST");
  EXPECT_EQ(testkit::run_child("fault_from_ini"), 0b00110);
}
