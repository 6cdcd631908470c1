#include "compstui/empty_page.h"

#include <windows.h>

#include <cstddef>

#include "propsheet/page_handles.h"

namespace winplat::compstui {
namespace {

// A DLGTEMPLATE with no controls: a child page of the usual page size, its caption the tab's text.
struct alignas(4) EmptyTemplate {
  DWORD style = DS_SETFONT | WS_CHILD | WS_CAPTION;
  DWORD ex_style = 0;
  WORD items = 0;
  short x = 0, y = 0, cx = 252, cy = 218;
  WORD menu = 0, cls = 0;
  char16_t caption[8] = u"General";
  WORD point_size = 8;
  char16_t typeface[13] = u"MS Shell Dlg";
};

static_assert(offsetof(EmptyTemplate, caption) == 22 && offsetof(EmptyTemplate, typeface) == 40);

const EmptyTemplate kTemplate{};

struct EmptyPageRecord {
  PROPSHEETPAGEW page;
  PSPINFO info;
};
static_assert(sizeof(EmptyPageRecord) == sizeof(PROPSHEETPAGEW) + sizeof(PSPINFO));

INT_PTR CALLBACK empty_page_procedure(HWND page, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(PPSPINFO_FROM_WM_INITDIALOG_LPARAM(lp)));
    return TRUE;
  }
  auto* info = reinterpret_cast<PPSPINFO>(GetWindowLongPtrW(page, DWLP_USER));
  if (msg != WM_NOTIFY || !info || reinterpret_cast<const NMHDR*>(lp)->code != PSN_APPLY) return FALSE;
  info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hCPSUIPage), CPSUI_OK);
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

}  // namespace

bool is_pageless(HPROPSHEETPAGE page) {
  propsheet::PageRecord* record = propsheet::page_record(page);
  if (!record) return false;
  const PROPSHEETPAGEW* p = record->page();
  return !(p->dwFlags & PSP_DLGINDIRECT) && !p->pszTemplate && !p->pfnDlgProc;
}

HPROPSHEETPAGE make_empty_page(HANDLE sheet, HANDLE handle, PFNCOMPROPSHEET service) {
  EmptyPageRecord r{};
  r.page.dwSize = sizeof r;
  r.page.dwFlags = PSP_DLGINDIRECT;
  r.page.pResource = reinterpret_cast<LPCDLGTEMPLATEW>(&kTemplate);
  r.page.pfnDlgProc = empty_page_procedure;
  r.info.cbSize = sizeof(PSPINFO);
  r.info.hComPropSheet = sheet;
  r.info.hCPSUIPage = handle;
  r.info.pfnComPropSheet = service;
  return CreatePropertySheetPageW(&r.page);
}

}  // namespace winplat::compstui
