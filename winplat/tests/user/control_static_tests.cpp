// Statics: text, the icon of an SS_ICON static (from its creation text or STM_SETICON), and clicks.
#include "control_test_util.h"

namespace {

using namespace control_test;

class StaticTest : public ControlTest {};

TEST_F(StaticTest, TextIsTheWindowText) {
  HWND s = child(WC_STATICW, SS_LEFT, u"テープ幅", -1);
  EXPECT_EQ(text(s), u"テープ幅");
  EXPECT_TRUE(SetWindowTextW(s, u"24mm"));
  EXPECT_EQ(text(s), u"24mm");
  EXPECT_EQ(SendMessageW(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StaticTest, AnIconStaticShowsTheIconItsTextNamesOrTheOneItIsGiven) {
  // A template names the icon by ordinal: 0xFFFF then the id (32515, the system's warning icon).
  const char16_t ordinal[] = {0xFFFF, 32515, 0};
  HWND s = child(WC_STATICW, SS_ICON, ordinal, -1, 32, 32);
  HICON warning = LoadIconW(nullptr, IDI_WARNING);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(s, STM_GETICON, 0, 0)), warning);

  HICON info = LoadIconW(nullptr, IDI_INFORMATION);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(s, STM_SETICON, reinterpret_cast<WPARAM>(info), 0)), warning);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(s, STM_GETICON, 0, 0)), info);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(s, STM_GETIMAGE, IMAGE_ICON, 0)), info);

  HWND none = child(WC_STATICW, SS_LEFT, u"", -1);
  EXPECT_EQ(SendMessageW(none, STM_GETICON, 0, 0), 0);
}

TEST_F(StaticTest, OnlyANotifyingStaticTellsOfAClick) {
  HWND quiet = child(WC_STATICW, SS_LEFT, u"a", 50);
  HWND loud = child(WC_STATICW, SS_LEFT | SS_NOTIFY, u"b", 51);
  click(quiet);
  EXPECT_TRUE(take().empty());
  click(loud);
  EXPECT_EQ(take(), std::vector<Heard>{command(51, STN_CLICKED, loud)});
}

}  // namespace
