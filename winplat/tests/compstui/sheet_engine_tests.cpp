// The library's engine: the callback's reasons and service calls in order, the pages it adds shown
// in one sheet, the info header recorded, and the per-call failure switch.
#include <compstui.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <windows.h>
#include <winplat/compstui_control.h>

#include <string>
#include <thread>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/scripted_sheet.h"

namespace {

using Steps = std::vector<std::string>;

constexpr int kLayoutPage = 301, kWidthPage = 302;

// What the width page's procedure saw of the library.
struct Seen {
  HANDLE sheet_in_info = nullptr;  // PROPSHEETUI_INFO.hComPropSheet
  HANDLE sheet_in_page = nullptr;  // PSPINFO.hComPropSheet
  LONG added = 0;
  LPARAM destroy_param = -1;
} g_seen;

INT_PTR CALLBACK width_page(HWND page, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    PPSPINFO info = PPSPINFO_FROM_WM_INITDIALOG_LPARAM(lp);
    g_seen.sheet_in_page = info->hComPropSheet;
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(info));
    return TRUE;
  }
  auto* info = reinterpret_cast<PPSPINFO>(GetWindowLongPtrW(page, DWLP_USER));
  if (msg == WM_NOTIFY && info && reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hCPSUIPage),
                          CPSUI_OK);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK plain_page(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

DLGPAGE g_width{sizeof(DLGPAGE), 0, width_page, const_cast<LPWSTR>(u"Width"), 0, {}};
DLGPAGE g_standard{sizeof(DLGPAGE), 0, nullptr, const_cast<LPWSTR>(u"Standard"), 0, {DP_STD_DOCPROPPAGE1}};

// How the test callback behaves: what INIT answers and which ways it adds pages.
struct Plan {
  LONG init_answer = 1;
  bool add_handle = true;
  bool add_dlgpages = true;
  bool standard_page = false;
};

COMPROPSHEETUI ui_of(const Plan& plan) {
  COMPROPSHEETUI ui{};
  ui.cbSize = sizeof ui;
  ui.hInstCaller = GetModuleHandleW(nullptr);
  ui.pDlgPage = plan.standard_page ? &g_standard : &g_width;
  ui.cDlgPage = 1;
  return ui;
}

void add_pages(PPROPSHEETUI_INFO info, const Plan& plan) {
  if (plan.add_handle) {
    PROPSHEETPAGEW p{};
    p.dwSize = sizeof p;
    p.hInstance = GetModuleHandleW(nullptr);
    p.pszTemplate = MAKEINTRESOURCEW(kLayoutPage);
    p.pfnDlgProc = plain_page;
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&p);
    if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(page), 0))
      DestroyPropertySheetPage(page);  // not taken: still the caller's
  }
  if (plan.add_dlgpages) {
    COMPROPSHEETUI ui = ui_of(plan);
    LONG count = 0;
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, reinterpret_cast<LPARAM>(&ui),
                          reinterpret_cast<LPARAM>(&count));
    g_seen.added = count;
  }
}

LONG CALLBACK sheet_callback(PPROPSHEETUI_INFO info, LPARAM lp) {
  const Plan& plan = *reinterpret_cast<const Plan*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      g_seen.sheet_in_info = info->hComPropSheet;
      if (plan.init_answer > 0) add_pages(info, plan);
      return plan.init_answer;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lp);
      h->pTitle = const_cast<LPWSTR>(u"Tape Options");
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_USEHICON;
      h->IconID = 77;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<PSETRESULT_INFO>(lp)->Result);
      return 1;
    case PROPSHEETUI_REASON_DESTROY: g_seen.destroy_param = lp; return 1;
    default: return 0;
  }
}

// A caller's page with neither template nor procedure, as a printer sheet adds it, and a title that is a
// string of the caller's module.
constexpr UINT kPrinterSheetTitle = 401;
HANDLE g_pageless_handle = nullptr;
HANDLE g_set_result_handle = nullptr;

LONG CALLBACK pageless_callback(PPROPSHEETUI_INFO info, LPARAM lp) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:  // as many pages as lParamInit says, one without
      for (LPARAM i = 0; i < (info->lParamInit ? info->lParamInit : 1); ++i) {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        p.hInstance = GetModuleHandleW(nullptr);
        HPROPSHEETPAGE page = CreatePropertySheetPageW(&p);
        if (!page) return -1;
        LONG_PTR added = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                               reinterpret_cast<LPARAM>(page), 0);
        if (!added) {
          DestroyPropertySheetPage(page);  // not taken: still the caller's
          return -1;
        }
        if (i == 0) g_pageless_handle = reinterpret_cast<HANDLE>(added);
      }
      return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lp);
      h->pTitle = const_cast<LPWSTR>(MAKEINTRESOURCEW(kPrinterSheetTitle));
      h->hInst = GetModuleHandleW(nullptr);
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      auto* set = reinterpret_cast<PSETRESULT_INFO>(lp);
      g_set_result_handle = set->hSetResult;
      info->Result = static_cast<ULONG_PTR>(set->Result);
      return 1;
    }
    default: return 1;
  }
}

class SheetEngineTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::ClearPropertySheetCalls();
    g_seen = Seen{};
    g_width.DlgTemplateID = kWidthPage;
    g_pageless_handle = g_set_result_handle = nullptr;
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    winplat::ClearPropertySheetCalls();
    MachineTest::TearDown();
  }
  testkit::RobotAnswers robot_;
  std::thread worker_;
};

TEST_F(SheetEngineTest, ReasonsAndServicesInOrderWithThePagesShownInOneSheet) {
  Plan plan;
  LONG answer = 0;
  DWORD result = 0xDEAD;
  worker_ = std::thread([&] { answer = CommonPropertySheetUIW(nullptr, sheet_callback, reinterpret_cast<LPARAM>(&plan), &result); });
  testkit::Sheet sheet = testkit::Sheet::WaitFor(u"Tape Options");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet.Frame().Item(ID_APPLY_NOW), nullptr);  // PSUIHDRF_NOAPPLYNOW
  ASSERT_TRUE(sheet.SelectPage(1));
  ASSERT_TRUE(sheet.Ok());
  worker_.join();

  EXPECT_EQ(answer, CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));  // what the callback set on SET_RESULT
  EXPECT_EQ(g_seen.added, 1);
  EXPECT_EQ(g_seen.sheet_in_page, g_seen.sheet_in_info);
  EXPECT_EQ(g_seen.destroy_param, TRUE);
  // 257 is the added page's handle, 258 the DLGPAGE group's, which SET_RESULT names.
  EXPECT_EQ(winplat::PropertySheetSteps(),
            (Steps{"service 0 -> 257", "service 3 -> 258", "reason 0 -> 1", "reason 1 -> 1", "reason 3 -> 1",
                   "service 9 -> 1", "sheet -> 1", "reason 2 -> 1"}));
  auto headers = winplat::PropertySheetHeaders();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].title, u"Tape Options");
  EXPECT_EQ(headers[0].flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_USEHICON);
  EXPECT_EQ(headers[0].icon, 77u);
  EXPECT_EQ(winplat::PropertySheetCalls().size(), 1u);
}

TEST_F(SheetEngineTest, CancelledSheetStillSucceedsWithTheCallbacksResult) {
  Plan plan;
  LONG answer = 0;
  DWORD result = 0xDEAD;
  worker_ = std::thread([&] { answer = CommonPropertySheetUIW(nullptr, sheet_callback, reinterpret_cast<LPARAM>(&plan), &result); });
  testkit::Sheet sheet = testkit::Sheet::WaitFor(u"Tape Options");
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.Cancel());
  worker_.join();
  EXPECT_EQ(answer, CPSUI_OK);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));  // no SET_RESULT came
  EXPECT_EQ(g_seen.destroy_param, FALSE);
  EXPECT_EQ(winplat::PropertySheetSteps().back(), "reason 2 -> 1");
}

// Runs that end before any sheet shows: the callback refusing, and its pages failing to be added.
TEST_F(SheetEngineTest, RunsWithoutPagesEndWithTheirErrorAndStillDestroy) {
  struct Case {
    const char* name;
    Plan plan;
    int failing;  // service code switched to fail, or -1
    LONG answer;
    LONG added;
    Steps steps;
  } const cases[] = {
      {"init refuses", {-1, true, true, false}, -1, CPSUI_CANCEL, 0, {"reason 0 -> -1", "reason 2 -> 1"}},
      {"init fails", {0, true, true, false}, -1, ERR_CPSUI_GETLASTERROR, 0, {"reason 0 -> 0", "reason 2 -> 1"}},
      {"page handle refused",
       {1, true, false, false},
       CPSFUNC_ADD_HPROPSHEETPAGE,
       ERR_CPSUI_NO_PROPSHEETPAGE,
       0,
       {"service 0 -> 0", "reason 0 -> 1", "reason 1 -> 1", "reason 2 -> 1"}},
      {"dialog pages refused",
       {1, false, true, false},
       CPSFUNC_ADD_PCOMPROPSHEETUIW,
       ERR_CPSUI_NO_PROPSHEETPAGE,
       ERR_CPSUI_GETLASTERROR,
       {"service 3 -> 0", "reason 0 -> 1", "reason 1 -> 1", "reason 2 -> 1"}},
      {"standard page",
       {1, false, true, true},
       -1,
       ERR_CPSUI_NO_PROPSHEETPAGE,
       ERR_CPSUI_CREATEPROPPAGE_FAILED,
       {"service 3 -> 0", "reason 0 -> 1", "reason 1 -> 1", "reason 2 -> 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winplat::ClearPropertySheetCalls();
    g_seen = Seen{};
    if (c.failing >= 0) winplat::FailPropertySheetService(static_cast<UINT>(c.failing));
    DWORD result = 0xDEAD;
    EXPECT_EQ(CommonPropertySheetUIW(nullptr, sheet_callback, reinterpret_cast<LPARAM>(&c.plan), &result), c.answer);
    EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(g_seen.added, c.added);
    EXPECT_EQ(winplat::PropertySheetSteps(), c.steps);
  }
}

// The library shows its own empty page for it; OK there sets the result through the handle the caller
// was given, as a page of the caller's would.
TEST_F(SheetEngineTest, APageWithoutTemplateOrProcedureIsShownAsTheLibrarysOwnAndOkSetsTheResult) {
  struct Case {
    bool ok;
    DWORD result;
    Steps steps;
  } const cases[] = {
      {true, CPSUI_OK,
       {"service 0 -> 257", "reason 0 -> 1", "reason 1 -> 1", "reason 3 -> 1", "service 9 -> 1", "sheet -> 1",
        "reason 2 -> 1"}},
      {false, CPSUI_CANCEL, {"service 0 -> 257", "reason 0 -> 1", "reason 1 -> 1", "sheet -> 0", "reason 2 -> 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ok ? "OK" : "Cancel");
    winplat::ClearPropertySheetCalls();
    g_pageless_handle = g_set_result_handle = nullptr;
    LONG answer = 0;
    DWORD result = 0xDEAD;
    worker_ = std::thread([&] { answer = CommonPropertySheetUIW(nullptr, pageless_callback, 0, &result); });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(u"Printer Sheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet.Frame().Caption(), u"Printer Sheet");
    EXPECT_TRUE(sheet.Page());
    ASSERT_TRUE(c.ok ? sheet.Ok() : sheet.Cancel());
    worker_.join();
    EXPECT_EQ(answer, CPSUI_OK);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_set_result_handle, c.ok ? g_pageless_handle : nullptr);
    EXPECT_EQ(winplat::PropertySheetSteps(), c.steps);
    auto headers = winplat::PropertySheetHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].title, u"Printer Sheet");
  }
}

// The failure switch lets the calls before the one it names pass.
TEST_F(SheetEngineTest, TheFailureSwitchCanNameALaterCall) {
  winplat::FailPropertySheetService(CPSFUNC_ADD_HPROPSHEETPAGE, 1);
  DWORD result = 0xDEAD;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, pageless_callback, 2, &result), CPSUI_CANCEL);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(winplat::PropertySheetSteps(),
            (Steps{"service 0 -> 257", "service 0 -> 0", "reason 0 -> -1", "reason 2 -> 1"}));
}

}  // namespace
