// The help every page shares, on the fixture page in a real sheet worked by the scripted user: the
// context menu over the controls the page lists, F1, the popup help and locking every control.
#include <gtest/gtest.h>
#include <htmlhelp.h>
#include <prsht.h>
#include <windows.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>

#include <vector>

#include "driver/common/tests/model_suite.h"
#include "help_page_fixture.h"

namespace uitest {
namespace {

constexpr int kEdit = kFixtureEdit, kNoHelpId = kFixtureNoHelpId, kUnlisted = kFixtureUnlisted,
              kHidden = kFixtureHidden, kOff = kFixtureOff, kOver = kFixtureOver, kLabel = kFixtureLabel,
              kPopup = kFixturePopup, kLock = kFixtureLock;
constexpr int kPageIds[] = {kEdit, kNoHelpId, kUnlisted, kHidden, kOff, kOver, kLabel, kPopup, kLock};

// SetUp opens the page once the base fixture is ready, so a test body starts with the sheet
// already on screen.
class MODEL_SUITE(PageHelp) : public HelpPageTest {
 protected:
  void SetUp() override {
    HelpPageTest::SetUp();
    Open();
  }
  // Keeps the calls that open the help contents and drops the rest, so a test can count them
  // whatever else was recorded.
  static std::vector<winplat::HtmlHelpCall> TocCalls() {
    std::vector<winplat::HtmlHelpCall> out;
    for (const auto& c : winplat::HtmlHelpCalls())
      if (c.command == HH_DISPLAY_TOC) out.push_back(c);
    return out;
  }
};

TEST_F(MODEL_SUITE(PageHelp), TheContextMenuOffersHelpForTheListedControlUnderTheClick) {
  enum Answer { kNoMenu, kPick, kDismiss };
  const RECT edit = page_.ScreenRect(kEdit), off = page_.ScreenRect(kOff), over = page_.ScreenRect(kOver);
  // The x halfway between the later control's left edge and the earlier one's right edge lies in
  // the strip they share: with off.right at 100 and over.left at 90 it is 95.
  const POINT overlap{(over.left + off.right) / 2, Centre(off).y};
  RECT page{};
  GetWindowRect(page_.hwnd(), &page);
  struct Case {
    const char* what;
    int control;  // right-clicked on its centre; 0: at `at`
    POINT at;
    Answer answer;
    bool help;
    // The window that the menu request came from. A disabled window takes no mouse input, a plain
    // label passes it through, and a rectangle's bottom coordinate is already outside the window,
    // so in those cases the page gets the click and has to find the control from the point.
    bool owner_is_page;
  } const cases[] = {
      {"a listed control, help picked", kEdit, {}, kPick, true, false},
      {"a listed control, menu dismissed", kEdit, {}, kDismiss, false, false},
      {"a listed control without a help id", kNoHelpId, {}, kPick, false, false},
      {"an unlisted control", kUnlisted, {}, kNoMenu, false, false},
      {"where a hidden control lies", 0, Centre(page_.ScreenRect(kHidden)), kNoMenu, false, false},
      {"a disabled control, found under the point", 0, POINT{off.left + 2, Centre(off).y}, kPick, true, true},
      {"two controls under the point: the later one, unlisted", 0, overlap, kNoMenu, false, false},
      {"a label, found under the point", 0, Centre(page_.ScreenRect(kLabel)), kPick, true, true},
      {"the bottom edge of a control belongs to it", 0, POINT{Centre(edit).x, edit.bottom}, kPick, true, true},
      {"the page's background", 0, POINT{page.right - 3, page.bottom - 3}, kNoMenu, false, false},
  };
  // Taken before the first menu and compared after the last case: a menu that was shown but not
  // destroyed would leave the count higher.
  const size_t menus_alive = winplat::LiveMenuCount();
  // The record of tracked menus is not cleared between cases, so this running total is what its
  // size must equal. A case without a menu must leave it unchanged.
  size_t shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winplat::ClearHtmlHelpCalls();
    POINT at = c.control ? Centre(page_.ScreenRect(c.control)) : c.at;
    ASSERT_TRUE(c.control ? page_.RightClick(c.control) : page_.RightClickAt(at));
    if (c.answer == kNoMenu) {
      EXPECT_TRUE(testkit::PopupMenu::NoneOpen());
      EXPECT_EQ(winplat::TrackedMenus().size(), shown);
      EXPECT_TRUE(winplat::HtmlHelpCalls().empty());
      continue;
    }
    testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu.Items(), std::vector<std::u16string>{u"ヘルプ(&W)"});
    ASSERT_TRUE(c.answer == kPick ? menu.Pick(501) : menu.Dismiss());
    auto tracked = winplat::TrackedMenus();
    ASSERT_EQ(tracked.size(), ++shown);
    EXPECT_EQ(tracked.back().source, u"#141/0");
    ASSERT_EQ(tracked.back().items.size(), 1u);
    EXPECT_EQ(tracked.back().items[0].id, 501u);
    // TPM_RETURNCMD makes the tracking call return the picked id instead of posting a command, so
    // the page itself has to act on 501 and treat a dismissed menu as no choice.
    EXPECT_EQ(tracked.back().flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RETURNCMD));
    EXPECT_EQ(tracked.back().point.x, at.x);
    EXPECT_EQ(tracked.back().point.y, at.y);
    EXPECT_EQ(tracked.back().owner, c.owner_is_page ? page_.hwnd() : page_.Item(c.control));
    auto calls = winplat::HtmlHelpCalls();
    ASSERT_EQ(calls.size(), c.help ? 1u : 0u);
    if (c.help) {
      EXPECT_EQ(calls[0].caller, nullptr);
      EXPECT_EQ(calls[0].file, kFixtureHelpFile);
      EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
      EXPECT_EQ(calls[0].data, 0u);
    }
  }
  EXPECT_EQ(winplat::LiveMenuCount(), menus_alive);
}

TEST_F(MODEL_SUITE(PageHelp), F1OpensTheHelpFilesContents) {
  // The click puts the focus in a control of the page, which is where the F1 key then goes.
  ASSERT_TRUE(page_.Click(kEdit));
  ASSERT_TRUE(page_.Help());
  auto calls = TocCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caller, nullptr);
  EXPECT_EQ(calls[0].file, kFixtureHelpFile);
  EXPECT_EQ(calls[0].data, 0u);
}

TEST_F(MODEL_SUITE(PageHelp), ThePopupHelpNamesTheStringOfTheHelpFilesPopupTopic) {
  ASSERT_TRUE(page_.Click(kPopup));
  auto calls = winplat::HtmlHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caller, page_.Item(kEdit));
  // The part after the double colon names a text file inside the compiled help file; idString then
  // picks the entry in it.
  EXPECT_EQ(calls[0].file, std::u16string(kFixtureHelpFile) + u"::/popup/define.txt");
  EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TEXT_POPUP));
  ASSERT_TRUE(calls[0].popup);
  const HH_POPUP& p = *calls[0].popup;
  // The size of HH_POPUP with 64-bit pointers: 40 bytes up to the end of the point, with padding
  // after both integers, 8 for the colours, 16 for the margins and 8 for the font pointer.
  EXPECT_EQ(p.cbStruct, 72);
  EXPECT_EQ(p.hinst, nullptr);
  EXPECT_EQ(p.idString, kFixturePopupString);
  EXPECT_TRUE(calls[0].popup_text.empty());
  EXPECT_EQ(p.pt.x, -1);
  EXPECT_EQ(p.pt.y, -1);
  // All bits set, that is -1, asks HTML Help for its default colour.
  EXPECT_EQ(p.clrForeground, 0xFFFFFFFFu);
  EXPECT_EQ(p.clrBackground, 0xFFFFFFFFu);
  EXPECT_EQ(p.rcMargins.left, 10);
  EXPECT_EQ(p.rcMargins.top, 10);
  EXPECT_EQ(p.rcMargins.right, 10);
  EXPECT_EQ(p.rcMargins.bottom, 0);
  EXPECT_TRUE(calls[0].popup_font.empty());
}

TEST_F(MODEL_SUITE(PageHelp), LockingThePageDisablesEveryControlAndItStillOffersHelp) {
  ASSERT_TRUE(page_.Click(kLock));
  // The list includes the lock button itself, so the page is left without an enabled control from
  // this table.
  for (int id : kPageIds) EXPECT_FALSE(page_.Enabled(id)) << id;
  // Clicks by position, because a disabled control cannot take the click itself; the page must
  // still find the edit under the point.
  ASSERT_TRUE(page_.RightClickAt(Centre(page_.ScreenRect(kEdit))));
  ASSERT_TRUE(testkit::PopupMenu::WaitFor().Pick(501));
  EXPECT_EQ(TocCalls().size(), 1u);
}

}  // namespace
}  // namespace uitest
