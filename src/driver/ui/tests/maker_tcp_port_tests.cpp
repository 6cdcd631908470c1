// Which ports belong to the maker's TCP/IP port monitor, and what the label-winder rule does on them
// when the utility API cannot be asked.
#include <gtest/gtest.h>

#include <windows.h>
#include <winddiui.h>
#include <winplat/spool_control.h>
#include <winsplp.h>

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
      {u"TCP_10.0.0.5", TRUE}, {u"tcp_10.0.0.5", TRUE},  {u"IP_10.0.0.7", TRUE},  {u"TCP_10.0.0.6", FALSE},
      {u"TCP_10.0.0.9", FALSE}, {u"FILE:", FALSE},       {u"TCP_10.0.0.5 ", FALSE}, {u"", FALSE},
  };
  for (const Case& c : cases) {
    std::u16string port = c.port;
    EXPECT_EQ(IsMakerTcpPort(port.c_str()), c.maker) << std::string(port.begin(), port.end());
  }
  EXPECT_FALSE(IsMakerTcpPort(nullptr));
}

// The utility library is not installed on this machine: the rule cannot ask the printer, so the order
// stays normal on the ports that qualify, and the call still succeeds.
TEST_F(MODEL_SUITE(MakerTcpPort), WithoutTheUtilityLibraryTheOrderStaysNormal) {
  ASSERT_TRUE(winplat::AddSpoolPort(u"TCP_10.0.0.5", u"ORBELL TCP/IP Port"));
  for (const char16_t* port : {u"USB001", u"TCP_10.0.0.5"}) {
    HANDLE h = AddPrinter(std::u16string(u"Winder ") + port, port);
    ASSERT_NE(h, nullptr);
    ATTRIBUTE_INFO_1 a{};
    a.dwJobPageOrderFlags = 0xFF;
    EXPECT_TRUE(DrvQueryJobAttributes(h, nullptr, 1, reinterpret_cast<LPBYTE>(&a)));
    EXPECT_EQ(a.dwJobPageOrderFlags, 0u);
    EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr);
  }
}

}  // namespace
}  // namespace uitest
