// The engine behind CommonPropertySheetUIW. The callback is asked with PROPSHEETUI_REASON_INIT to add
// its pages through the service function, then for its info header; the pages are shown in one sheet,
// and the callback hears PROPSHEETUI_REASON_DESTROY once the sheet's windows are gone.
#include "compstui/sheet_engine.h"

#include <prsht.h>
#include <winplat/compstui_control.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "compstui/empty_page.h"

namespace winplat::compstui {
namespace {

constexpr UINT kMaxPages = 99;

struct Records {
  std::mutex lock;
  std::vector<std::string> steps;
  std::vector<PropertySheetHeader> headers;
  std::vector<std::pair<UINT, unsigned>> failing;  // code, calls to let pass first
  std::set<const void*> running;
};

Records& records() {
  static Records* r = new Records;  // used until the process ends
  return *r;
}

void step(std::string s) {
  Records& r = records();
  std::lock_guard g(r.lock);
  r.steps.push_back(std::move(s));
}

bool take_failure(UINT function) {
  Records& r = records();
  std::lock_guard g(r.lock);
  for (auto it = r.failing.begin(); it != r.failing.end(); ++it) {
    if (it->first != function) continue;
    if (it->second > 0) {
      --it->second;
      return false;
    }
    r.failing.erase(it);
    return true;
  }
  return false;
}

struct Run {
  PFNPROPSHEETUI callback = nullptr;
  LPARAM param = 0;
  PROPSHEETUI_INFO info{};
  std::vector<HPROPSHEETPAGE> pages;
  ULONG_PTR next_handle = 0x100;
  std::set<ULONG_PTR> handles;  // the page and group handles the service gave out

  HANDLE new_handle() {
    handles.insert(++next_handle);
    return reinterpret_cast<HANDLE>(next_handle);
  }
  LONG ask(WORD reason, LPARAM lp) {
    info.Reason = reason;
    LONG answer = callback(&info, lp);
    step("reason " + std::to_string(reason) + " -> " + std::to_string(answer));
    return answer;
  }
};

Run* run_of(HANDLE h) {
  Records& r = records();
  std::lock_guard g(r.lock);
  return r.running.count(h) ? static_cast<Run*>(h) : nullptr;
}

LONG_PTR CALLBACK service(HANDLE sheet, UINT function, LPARAM lp1, LPARAM lp2);

// A DLGPAGE as a dialog page: its record carries the PSPINFO its procedure finds in WM_INITDIALOG.
struct DlgPageRecord {
  PROPSHEETPAGEW page;
  PSPINFO info;
};
static_assert(sizeof(DlgPageRecord) == sizeof(PROPSHEETPAGEW) + sizeof(PSPINFO));

LONG add_dlg_pages(Run& run, const COMPROPSHEETUI& ui, HANDLE group) {
  if (!ui.pDlgPage || ui.cDlgPage == 0) return ERR_CPSUI_NO_PROPSHEETPAGE;
  if (run.pages.size() + ui.cDlgPage > kMaxPages) return ERR_CPSUI_TOO_MANY_PROPSHEETPAGES;
  std::vector<HPROPSHEETPAGE> made;
  for (WORD i = 0; i < ui.cDlgPage; ++i) {
    const DLGPAGE& d = ui.pDlgPage[i];
    DlgPageRecord r{};
    r.page.dwSize = sizeof r;
    r.page.dwFlags = PSP_USETITLE | ((d.Flags & DPF_USE_HDLGTEMPLATE) ? PSP_DLGINDIRECT : 0);
    r.page.hInstance = ui.hInstCaller;
    if (d.Flags & DPF_USE_HDLGTEMPLATE)
      r.page.pResource = static_cast<LPCDLGTEMPLATEW>(d.hDlgTemplate);
    else
      r.page.pszTemplate = MAKEINTRESOURCEW(d.DlgTemplateID);
    r.page.pszTitle = d.pTabName;
    r.page.pfnDlgProc = d.DlgProc;
    r.info.cbSize = sizeof(PSPINFO);
    r.info.hComPropSheet = &run;
    r.info.hCPSUIPage = group;
    r.info.pfnComPropSheet = &service;
    // The library's own standard pages are not built here.
    bool standard = !(d.Flags & DPF_USE_HDLGTEMPLATE) && d.DlgTemplateID >= DP_STD_DOCPROPPAGE1;
    HPROPSHEETPAGE page = standard ? nullptr : CreatePropertySheetPageW(&r.page);
    if (!page) {
      for (HPROPSHEETPAGE m : made) DestroyPropertySheetPage(m);
      return ERR_CPSUI_CREATEPROPPAGE_FAILED;
    }
    made.push_back(page);
  }
  run.pages.insert(run.pages.end(), made.begin(), made.end());
  return static_cast<LONG>(made.size());
}

LONG_PTR serve(Run& run, UINT function, LPARAM lp1, LPARAM lp2) {
  switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE: {
      auto page = reinterpret_cast<HPROPSHEETPAGE>(lp1);
      if (!page || run.pages.size() >= kMaxPages) return 0;
      HANDLE handle = run.new_handle();
      if (is_pageless(page)) {
        HPROPSHEETPAGE own = make_empty_page(&run, handle, &service);
        if (!own) {
          run.handles.erase(reinterpret_cast<ULONG_PTR>(handle));
          return 0;
        }
        DestroyPropertySheetPage(page);  // taken: the library's now
        page = own;
      }
      run.pages.push_back(page);
      return reinterpret_cast<LONG_PTR>(handle);
    }
    case CPSFUNC_ADD_PCOMPROPSHEETUIW: {
      auto* ui = reinterpret_cast<const COMPROPSHEETUI*>(lp1);
      auto* count = reinterpret_cast<LONG*>(lp2);
      if (!ui) return 0;
      HANDLE group = run.new_handle();
      LONG added = add_dlg_pages(run, *ui, group);
      if (count) *count = added;
      return added > 0 ? reinterpret_cast<LONG_PTR>(group) : 0;
    }
    case CPSFUNC_GET_PAGECOUNT: return static_cast<LONG_PTR>(run.pages.size());
    case CPSFUNC_SET_RESULT: {
      if (!run.handles.count(static_cast<ULONG_PTR>(lp1))) return 0;
      SETRESULT_INFO info{sizeof(SETRESULT_INFO), 0, reinterpret_cast<HANDLE>(lp1), lp2};
      run.ask(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&info));
      return 1;
    }
    default: return 0;
  }
}

LONG_PTR CALLBACK service(HANDLE sheet, UINT function, LPARAM lp1, LPARAM lp2) {
  Run* run = run_of(sheet);
  LONG_PTR answer = 0;
  if (!run) {
    answer = 0;
  } else if (take_failure(function)) {
    if (function == CPSFUNC_ADD_PCOMPROPSHEETUIW && lp2) *reinterpret_cast<LONG*>(lp2) = ERR_CPSUI_GETLASTERROR;
  } else {
    answer = serve(*run, function, lp1, lp2);
  }
  step("service " + std::to_string(function) + " -> " + std::to_string(answer));
  return answer;
}

struct Registered {
  explicit Registered(Run* run) : run_(run) {
    Records& r = records();
    std::lock_guard g(r.lock);
    r.running.insert(run);
  }
  ~Registered() {
    Records& r = records();
    std::lock_guard g(r.lock);
    r.running.erase(run_);
  }
  Run* run_;
};

// The title as text, or as string `pTitle` of the caller's module.
std::u16string title_of(const PROPSHEETUI_INFO_HEADER& h) {
  if (!h.pTitle) return {};
  if (!IS_INTRESOURCE(h.pTitle)) return reinterpret_cast<const char16_t*>(h.pTitle);
  WCHAR text[256] = {};
  int n = LoadStringW(h.hInst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(h.pTitle)), text, 256);
  return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(n > 0 ? n : 0));
}

void record_header(const PROPSHEETUI_INFO_HEADER& h) {
  PropertySheetHeader seen;
  seen.title = title_of(h);
  seen.flags = h.Flags;
  seen.icon = h.IconID;
  seen.parent = h.hWndParent;
  Records& r = records();
  std::lock_guard g(r.lock);
  r.headers.push_back(std::move(seen));
}

INT_PTR show(Run& run, const PROPSHEETUI_INFO_HEADER& h) {
  PROPSHEETHEADERW sheet{};
  sheet.dwSize = sizeof sheet;
  if (h.Flags & PSUIHDRF_NOAPPLYNOW) sheet.dwFlags |= PSH_NOAPPLYNOW;
  if (h.Flags & PSUIHDRF_PROPTITLE) sheet.dwFlags |= PSH_PROPTITLE;
  sheet.hwndParent = h.hWndParent;
  sheet.hInstance = h.hInst;
  std::u16string title = title_of(h);
  sheet.pszCaption = reinterpret_cast<LPCWSTR>(title.c_str());
  sheet.nPages = static_cast<UINT>(run.pages.size());
  sheet.phpage = run.pages.data();
  INT_PTR answer = PropertySheetW(&sheet);
  run.pages.clear();  // the sheet destroyed them
  step("sheet -> " + std::to_string(answer));
  return answer;
}

}  // namespace

LONG run_sheet(HWND owner, PFNPROPSHEETUI callback, LPARAM param, LPDWORD result) {
  Run run;
  run.callback = callback;
  run.param = param;
  run.info.cbSize = sizeof(PROPSHEETUI_INFO);
  run.info.Version = PROPSHEETUI_INFO_VERSION;
  run.info.Flags = PSUIINFO_UNICODE;
  run.info.hComPropSheet = &run;
  run.info.pfnComPropSheet = &service;
  run.info.lParamInit = param;
  Registered registered(&run);

  auto give_up = [&](LONG answer) {
    for (HPROPSHEETPAGE page : run.pages) DestroyPropertySheetPage(page);
    run.pages.clear();
    run.ask(PROPSHEETUI_REASON_DESTROY, FALSE);
    if (result) *result = static_cast<DWORD>(run.info.Result);
    return answer;
  };
  LONG init = run.ask(PROPSHEETUI_REASON_INIT, param);
  if (init <= 0) return give_up(init < 0 ? CPSUI_CANCEL : ERR_CPSUI_GETLASTERROR);
  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof header;
  header.hWndParent = owner;
  LONG got = run.ask(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));
  record_header(header);
  if (got <= 0) return give_up(got < 0 ? CPSUI_CANCEL : ERR_CPSUI_GETLASTERROR);
  if (run.pages.empty()) return give_up(ERR_CPSUI_NO_PROPSHEETPAGE);

  INT_PTR shown = show(run, header);
  run.ask(PROPSHEETUI_REASON_DESTROY, shown >= 1 ? TRUE : FALSE);
  if (result) *result = static_cast<DWORD>(run.info.Result);
  if (shown < 0) return ERR_CPSUI_GETLASTERROR;
  if ((shown & ID_PSREBOOTSYSTEM) == ID_PSREBOOTSYSTEM) return CPSUI_REBOOTSYSTEM;
  if (shown & ID_PSRESTARTWINDOWS) return CPSUI_RESTARTWINDOWS;
  return CPSUI_OK;
}

void clear_records() {
  Records& r = records();
  std::lock_guard g(r.lock);
  r.steps.clear();
  r.headers.clear();
  r.failing.clear();
}

}  // namespace winplat::compstui

namespace winplat {

std::vector<std::string> PropertySheetSteps() {
  auto& r = compstui::records();
  std::lock_guard g(r.lock);
  return r.steps;
}

std::vector<PropertySheetHeader> PropertySheetHeaders() {
  auto& r = compstui::records();
  std::lock_guard g(r.lock);
  return r.headers;
}

void FailPropertySheetService(UINT function, unsigned after) {
  auto& r = compstui::records();
  std::lock_guard g(r.lock);
  r.failing.emplace_back(function, after);
}

}  // namespace winplat
