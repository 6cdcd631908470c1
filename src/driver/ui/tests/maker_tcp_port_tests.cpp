// Which ports belong to the maker's TCP/IP port monitor, and what the label-winder rule does on them
// when the utility API cannot be asked.
#include <gtest/gtest.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/spool_control.h>
#include <winsplp.h>

#include <filesystem>
#include <vector>

#include "driver/ui/maker_tcp_port.h"
#include "entry_fixture.h"

namespace uitest {
namespace {

class MODEL_SUITE(MakerTcpPort) : public EntryTest {};

TEST_F(MODEL_SUITE(MakerTcpPort), OnlyAPortOfTheMakersMonitorCounts) {
  ASSERT_TRUE(winplat::AddSpoolPort(u"TCP_10.0.0.5", u"ORBELL TCP/IP Port"));
  ASSERT_TRUE(winplat::AddSpoolPort(u"TCP_10.0.0.6", u"Standard TCP/IP Port"));
  ASSERT_TRUE(winplat::AddSpoolPort(u"IP_10.0.0.7", u"orbell tcp/ip port"));
  struct Case {
    const char16_t* port;
    BOOL maker;
  } cases[] = {
      {u"TCP_10.0.0.5", TRUE},  {u"tcp_10.0.0.5", TRUE}, {u"IP_10.0.0.7", TRUE},    {u"TCP_10.0.0.6", FALSE},
      {u"TCP_10.0.0.9", FALSE}, {u"FILE:", FALSE},       {u"TCP_10.0.0.5 ", FALSE}, {u"", FALSE},
  };
  for (const Case& c : cases) {
    std::u16string port = c.port;
    EXPECT_EQ(IsMakerTcpPort(port.c_str()), c.maker) << std::string(port.begin(), port.end());
  }
  EXPECT_FALSE(IsMakerTcpPort(nullptr));
}

// Without the utility library, or with a file of its name that lacks the export, the rule cannot ask the
// printer: the order stays normal on the ports that qualify, the call succeeds and nothing stays loaded.
TEST_F(MODEL_SUITE(MakerTcpPort), WithoutTheUtilityLibraryOrItsExportTheOrderStaysNormal) {
  ASSERT_TRUE(winplat::AddSpoolPort(u"TCP_10.0.0.5", u"ORBELL TCP/IP Port"));
  std::vector<HANDLE> printers;
  for (const char16_t* port : {u"USB001", u"TCP_10.0.0.5"})
    printers.push_back(AddPrinter(std::u16string(u"Winder ") + port, port));
  auto expectNormal = [&](const char* what) {
    for (HANDLE h : printers) {
      ATTRIBUTE_INFO_1 a{};
      a.dwJobPageOrderFlags = 0xFF;
      EXPECT_TRUE(DrvQueryJobAttributes(h, nullptr, 1, reinterpret_cast<LPBYTE>(&a))) << what;
      EXPECT_EQ(a.dwJobPageOrderFlags, 0u) << what;
      EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr) << what;
    }
  };
  expectNormal("no library");
  std::filesystem::path three = winplat::SpoolDriverFolder() / "3";
  std::filesystem::create_directories(three);
  std::filesystem::copy_file(LONG_NAMES_DLL, three / "ZPSOUUTL64A.dll");
  expectNormal("no export");
}

}  // namespace
}  // namespace uitest
