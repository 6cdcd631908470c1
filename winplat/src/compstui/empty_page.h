// The library's own empty page, shown in place of a page its caller added without a template and
// without a procedure: OK on it sets the sheet's result to OK for that caller.
#pragma once
#include <compstui.h>
#include <prsht.h>

namespace winplat::compstui {

// A page record with neither template nor procedure.
bool is_pageless(HPROPSHEETPAGE page);
// The empty page that answers for `handle` of `sheet` through `service`; nullptr when it cannot be made.
HPROPSHEETPAGE make_empty_page(HANDLE sheet, HANDLE handle, PFNCOMPROPSHEET service);

}  // namespace winplat::compstui
