// A page handle: the caller's PROPSHEETPAGEW copied whole (with what the caller appended after it),
// so the page procedure's WM_INITDIALOG sees the record as it was made.
#pragma once
#include <prsht.h>

#include <string>
#include <vector>

namespace winplat::propsheet {

// The handle as a live page record, or nullptr for one that is not (never made, or destroyed).
struct PageRecord {
  std::vector<ULONG_PTR> words;  // dwSize bytes, aligned for the record's pointers
  std::u16string title;          // PSP_USETITLE's text, copied when the page was made
  bool has_title = false;
  PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(words.data()); }
};
PageRecord* page_record(HPROPSHEETPAGE handle);

}  // namespace winplat::propsheet
