// The string form winplat writes for a descriptor (what FileDescriptorSddl shows): names for the
// well-known SIDs and rights, hex for masks no name covers, flags in their usual order.
#include <gtest/gtest.h>

#include "security/sddl_format.h"
#include "security/sddl_parse.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

class SddlFormatTest : public testkit::MachineTest {};

TEST_F(SddlFormatTest, ADescriptorWritesBackAsItsUsualString) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"D:(A;;GA;;;WD)", u"D:(A;;GA;;;WD)"},
      {u"O:BAG:SYD:P(A;OICI;FA;;;SY)", u"O:BAG:SYD:P(A;OICI;FA;;;SY)"},
      {u"D:(A;;GRGW;;;BU)", u"D:(A;;GRGW;;;BU)"},
      {u"D:(A;;0x80000000;;;WD)", u"D:(A;;GR;;;WD)"},
      {u"D:(A;;0x1F01FF;;;BA)(A;;0x120089;;;BU)", u"D:(A;;FA;;;BA)(A;;FR;;;BU)"},
      {u"D:(A;;0x6;;;BU)", u"D:(A;;DCLC;;;BU)"},
      {u"D:(A;;0x1200a9;;;BU)", u"D:(A;;0x1200a9;;;BU)"},  // SYNCHRONIZE has no name of its own
      {u"D:(D;IOCI;RCSD;;;AU)", u"D:(D;CIIO;SDRC;;;AU)"},
      {u"D:PAI(A;OICIIOID;FA;;;CO)", u"D:PAI(A;OICIIOID;FA;;;CO)"},
      {u"D:(A;;KA;;;S-1-5-32-544)", u"D:(A;;KA;;;BA)"},
      {u"D:(A;;FA;;;S-1-5-21-1-2-3-1001)", u"D:(A;;FA;;;S-1-5-21-1-2-3-1001)"},
      {u"D:(A;;FA;;;LA)", u"D:(A;;FA;;;LA)"},
      {u"D:", u"D:"},
      {u"D:NO_ACCESS_CONTROL", u"D:NO_ACCESS_CONTROL"},
      {u"S:(AU;SAFA;FA;;;WD)", u"S:(AU;SAFA;FA;;;WD)"},
      {u"O:SY", u"O:SY"},
  };
  for (const auto& c : cases) {
    auto d = winplat::security::parse_sddl(c.in);
    ASSERT_TRUE(d) << testkit::u8(c.in);
    EXPECT_EQ(winplat::security::to_sddl(*d), c.out) << testkit::u8(c.in);
  }
}

}  // namespace
