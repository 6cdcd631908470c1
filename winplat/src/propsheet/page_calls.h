// Every page procedure is called through one procedure of the sheet's, which finds the page's own
// and, in strict mode, keeps the calls made after the owner released the pages' context.
#pragma once
#include <windows.h>

#include <string>

namespace winplat::propsheet {

struct PageBinding {
  DLGPROC proc = nullptr;
  std::u16string title;
  unsigned generation = 0;
};

// The procedure a page dialog is made with; `binding` is taken by the page made next on this thread.
INT_PTR CALLBACK page_procedure(HWND page, UINT msg, WPARAM wp, LPARAM lp);
void bind_next_page(const PageBinding& binding);
void unbind_page(HWND page);
// The generation pages made now belong to.
unsigned page_generation();

}  // namespace winplat::propsheet
