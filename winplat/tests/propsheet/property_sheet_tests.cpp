// Property sheets driven by the scripted user: pages made on first showing, the notifications of
// OK / Cancel / Apply / a page change in the platform's order, refusals, Apply's enabling, strict mode
// and the sheet's picture.
#include <commctrl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <windows.h>
#include <winplat/propsheet_control.h>
#include <winplat/ui_picture_control.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/scripted_sheet.h"

namespace {

constexpr int kGeneral = 201, kPaper = 202, kExtra = 203;
constexpr int kTouch = 1102, kUntouch = 1103, kName = 1101, kCornerButton = 1202;
constexpr ULONG_PTR kAppended = 0x5EE7;

struct Log {
  std::mutex lock;
  std::vector<std::string> lines;
  void add(std::string s) {
    std::lock_guard g(lock);
    lines.push_back(std::move(s));
  }
  std::vector<std::string> take() {
    std::lock_guard g(lock);
    return std::exchange(lines, {});
  }
};

struct PageSpec {
  std::string name;
  Log* log = nullptr;
  bool refuse_leave = false;
  LRESULT apply_answer = PSNRET_NOERROR;
  std::function<void()> on_apply;
  ULONG_PTR appended_seen = 0;
};

// The caller's page record with data of its own after it.
struct ExtendedPage {
  PROPSHEETPAGEW page;
  ULONG_PTR appended;
};

INT_PTR answer(HWND page, LRESULT value) {
  SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
  return TRUE;
}

INT_PTR CALLBACK page_proc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    auto* record = reinterpret_cast<ExtendedPage*>(lp);
    auto* spec = reinterpret_cast<PageSpec*>(record->page.lParam);
    SetWindowLongPtrW(page, DWLP_USER, record->page.lParam);
    spec->appended_seen = record->page.dwSize >= sizeof(ExtendedPage) ? record->appended : 0;
    spec->log->add(spec->name + ":init");
    return TRUE;
  }
  auto* spec = reinterpret_cast<PageSpec*>(GetWindowLongPtrW(page, DWLP_USER));
  if (!spec) return FALSE;
  if (msg == WM_COMMAND && LOWORD(wp) == kTouch) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  if (msg == WM_COMMAND && LOWORD(wp) == kUntouch)
    SendMessageW(GetParent(page), PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  if (msg != WM_NOTIFY) return FALSE;
  auto* n = reinterpret_cast<PSHNOTIFY*>(lp);
  switch (n->hdr.code) {
    case PSN_SETACTIVE: spec->log->add(spec->name + ":setactive"); return answer(page, 0);
    case PSN_KILLACTIVE: spec->log->add(spec->name + ":killactive"); return answer(page, spec->refuse_leave);
    case PSN_APPLY:
      spec->log->add(spec->name + (n->lParam ? ":apply(ok)" : ":apply(now)"));
      if (spec->on_apply) spec->on_apply();
      return answer(page, spec->apply_answer);
    case PSN_RESET: spec->log->add(spec->name + ":reset"); return answer(page, 0);
    default: return FALSE;
  }
}

class PropertySheetTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (const char* name : {"General", "Paper", "Extra"}) {
      PageSpec spec;
      spec.name = name;
      spec.log = &log_;
      specs_.push_back(std::move(spec));
    }
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    MachineTest::TearDown();
  }
  // The sheet over the three pages, on a thread of its own; the test thread is the person.
  testkit::Sheet open(DWORD flags = 0) {
    worker_ = std::thread([this, flags] {
      const int ids[] = {kGeneral, kPaper, kExtra};
      HPROPSHEETPAGE pages[3] = {};
      for (int i = 0; i < 3; ++i) {
        ExtendedPage record{};
        record.page.dwSize = sizeof record;
        record.page.hInstance = GetModuleHandleW(nullptr);
        record.page.pszTemplate = MAKEINTRESOURCEW(ids[i]);
        record.page.pfnDlgProc = page_proc;
        record.page.lParam = reinterpret_cast<LPARAM>(&specs_[static_cast<size_t>(i)]);
        record.appended = kAppended;
        pages[i] = CreatePropertySheetPageW(&record.page);
      }
      PROPSHEETHEADERW header{};
      header.dwSize = sizeof header;
      header.dwFlags = flags;
      header.pszCaption = u"Label Options";
      header.nPages = 3;
      header.phpage = pages;
      result_ = PropertySheetW(&header);
    });
    return testkit::Sheet::WaitFor(u"Label Options");
  }
  INT_PTR closed(testkit::Sheet& sheet) {
    EXPECT_TRUE(sheet.Frame().WaitClosed());
    worker_.join();
    return result_;
  }

  testkit::RobotAnswers robot_;
  Log log_;
  std::vector<PageSpec> specs_;
  std::thread worker_;
  INT_PTR result_ = -2;
};

using Lines = std::vector<std::string>;

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndOkAppliesThoseMade) {
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(log_.take(), (Lines{"General:init", "General:setactive"}));
  EXPECT_EQ(specs_[0].appended_seen, kAppended);  // the record is handed over whole

  ASSERT_TRUE(sheet.SelectPage(2));
  EXPECT_EQ(sheet.PageIndex(), 2);
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "Extra:init", "Extra:setactive"}));
  ASSERT_TRUE(sheet.SelectPage(0));  // made already: shown again, not made again
  EXPECT_EQ(log_.take(), (Lines{"Extra:killactive", "General:setactive"}));

  ASSERT_TRUE(sheet.Ok());
  EXPECT_EQ(closed(sheet), 1);
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "General:apply(ok)", "Extra:apply(ok)"}));
}

TEST_F(PropertySheetTest, CancelResetsThePagesMadeAndSavesNothing) {
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.SelectPage(1));
  log_.take();
  ASSERT_TRUE(sheet.Cancel());
  EXPECT_EQ(closed(sheet), 0);
  EXPECT_EQ(log_.take(), (Lines{"General:reset", "Paper:reset"}));
}

TEST_F(PropertySheetTest, APageThatRefusesToBeLeftStaysShown) {
  specs_[0].refuse_leave = true;
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  log_.take();
  ASSERT_TRUE(sheet.SelectPage(1));
  EXPECT_EQ(sheet.PageIndex(), 0);
  ASSERT_TRUE(sheet.Ok());  // OK asks the page too: nothing is applied, the sheet stays
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "General:killactive"}));
  EXPECT_TRUE(IsWindow(sheet.hwnd()));
  specs_[0].refuse_leave = false;
  ASSERT_TRUE(sheet.SelectPage(1));
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "Paper:init", "Paper:setactive"}));
  ASSERT_TRUE(sheet.Cancel());
  EXPECT_EQ(closed(sheet), 0);
}

TEST_F(PropertySheetTest, AnInvalidApplyKeepsTheSheetOpenOnThatPage) {
  specs_[0].apply_answer = PSNRET_INVALID;
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.SelectPage(1));
  log_.take();
  ASSERT_TRUE(sheet.Ok());
  // The pages after the refusing one are not asked; the refusing one is shown.
  EXPECT_EQ(log_.take(), (Lines{"Paper:killactive", "General:apply(ok)", "General:setactive"}));
  EXPECT_TRUE(IsWindow(sheet.hwnd()));
  EXPECT_EQ(sheet.PageIndex(), 0);

  specs_[0].apply_answer = PSNRET_INVALID_NOCHANGEPAGE;
  ASSERT_TRUE(sheet.Ok());
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "General:apply(ok)"}));
  EXPECT_EQ(sheet.PageIndex(), 0);
  specs_[0].apply_answer = PSNRET_NOERROR;
  ASSERT_TRUE(sheet.Ok());
  EXPECT_EQ(closed(sheet), 1);
}

TEST_F(PropertySheetTest, AChangedPageEnablesApplyAndApplyDisablesItAgain) {
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet.ApplyEnabled());
  testkit::Dialog general = sheet.Page();
  ASSERT_TRUE(general.Click(kTouch));
  EXPECT_TRUE(sheet.ApplyEnabled());
  ASSERT_TRUE(general.Click(kUntouch));
  EXPECT_FALSE(sheet.ApplyEnabled());
  ASSERT_TRUE(general.Click(kTouch));
  log_.take();
  ASSERT_TRUE(sheet.Apply());
  EXPECT_EQ(log_.take(), (Lines{"General:killactive", "General:apply(now)"}));
  EXPECT_FALSE(sheet.ApplyEnabled());
  EXPECT_TRUE(IsWindow(sheet.hwnd()));
  ASSERT_TRUE(sheet.Cancel());
  EXPECT_EQ(closed(sheet), 1);  // what Apply saved stays saved
}

TEST_F(PropertySheetTest, NoApplyButtonWhenTheHeaderSaysSo) {
  testkit::Sheet sheet = open(PSH_NOAPPLYNOW);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet.Frame().Item(ID_APPLY_NOW), nullptr);
  ASSERT_TRUE(sheet.Cancel());
  EXPECT_EQ(closed(sheet), 0);
}

TEST_F(PropertySheetTest, StrictModeReportsAPageRunAfterItsContextWasReleased) {
  specs_[0].on_apply = [] { winplat::SheetContextReleased(); };  // the owner frees too early
  EXPECT_NONFATAL_FAILURE(
      {
        testkit::StrictSheets strict;
        testkit::Sheet sheet = open();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet.SelectPage(1));
        ASSERT_TRUE(sheet.Ok());
        closed(sheet);
        Lines late = winplat::LateSheetCalls();
        ASSERT_FALSE(late.empty());
        EXPECT_EQ(late[0], "Paper: message 0x004E");  // Paper's PSN_APPLY
      },
      "a page ran after its context was released: Paper: message 0x004E");
}

TEST_F(PropertySheetTest, StrictModeIsQuietWhenTheContextGoesAfterTheSheet) {
  testkit::StrictSheets strict;
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.SelectPage(1));
  ASSERT_TRUE(sheet.Ok());
  closed(sheet);
  winplat::SheetContextReleased();
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

TEST_F(PropertySheetTest, TheSheetIsDrawnWithItsTabsAndTheShownPage) {
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  HWND name = sheet.Page().Item(kName);
  ASSERT_NE(name, nullptr);
  auto pic = winplat::DrawWindowPicture(sheet.hwnd());
  ASSERT_TRUE(pic);
  RECT r{};
  GetWindowRect(name, &r);
  MapWindowPoints(nullptr, sheet.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  int dark = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) dark += (pic->at(pic->client.x + x, pic->client.y + y) & 0xE0E0E0) == 0;
  EXPECT_GT(dark, 0);  // the page's own text is in the picture
  std::filesystem::path png = root() / "sheet.png";
  EXPECT_TRUE(winplat::WriteWindowPicture(sheet.hwnd(), png));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
  ASSERT_TRUE(sheet.Cancel());
  closed(sheet);
}

TEST_F(PropertySheetTest, APageInALargerFontFitsThePageArea) {
  testkit::Sheet sheet = open();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.SelectPage(1));
  RECT button{}, page{}, tab{};
  GetWindowRect(sheet.Page().Item(kCornerButton), &button);
  GetWindowRect(sheet.Page().hwnd(), &page);
  GetWindowRect(GetDlgItem(sheet.hwnd(), 0x3020), &tab);
  EXPECT_LE(button.right, page.right);
  EXPECT_LE(button.bottom, page.bottom);
  EXPECT_LE(page.right, tab.right);
  EXPECT_LE(page.bottom, tab.bottom);
  ASSERT_TRUE(sheet.Cancel());
  closed(sheet);
}

TEST(PropertySheetCalls, BadRecordsAndHandlesAreRefused) {
  SetLastError(0);
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PROPSHEETPAGEW short_record{};
  short_record.dwSize = PROPSHEETPAGEW_V1_SIZE - 1;
  short_record.pszTemplate = MAKEINTRESOURCEW(kGeneral);
  EXPECT_EQ(CreatePropertySheetPageW(&short_record), nullptr);
  SetLastError(0);
  EXPECT_FALSE(DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(&short_record)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  HPROPSHEETPAGE bogus[1] = {reinterpret_cast<HPROPSHEETPAGE>(&short_record)};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.nPages = 1;
  header.phpage = bogus;
  SetLastError(0);
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  header.nPages = 0;
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(PropertySheetW(nullptr), -1);

  // A page without a template is made, but no sheet shows it; an indirect one needs its template.
  PROPSHEETPAGEW no_template{};
  no_template.dwSize = sizeof no_template;
  HPROPSHEETPAGE made = CreatePropertySheetPageW(&no_template);
  ASSERT_NE(made, nullptr);
  header.nPages = 1;
  header.phpage = &made;
  SetLastError(0);
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_FALSE(DestroyPropertySheetPage(made));  // the sheet took it
  no_template.dwFlags = PSP_DLGINDIRECT;
  SetLastError(0);
  EXPECT_EQ(CreatePropertySheetPageW(&no_template), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
