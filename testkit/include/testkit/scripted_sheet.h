// The scripted user on a property sheet: its pages are picked by their tabs and its buttons pressed as
// a person would, so the sheet itself runs the platform's order (PSN_KILLACTIVE to the page being left,
// PSN_APPLY to every page made so far on OK and Apply, PSN_RESET on Cancel).
#pragma once
#include <windows.h>

#include <filesystem>
#include <string_view>

#include "testkit/scripted_user.h"

namespace testkit {

class Sheet {
 public:
  explicit Sheet(HWND hwnd = nullptr) : dialog_(hwnd) {}
  // The first visible property sheet of this process whose caption contains `caption`.
  static Sheet WaitFor(std::u16string_view caption, DWORD ms = kDialogWaitMs);

  explicit operator bool() const { return static_cast<bool>(dialog_); }
  HWND hwnd() const { return dialog_.hwnd(); }
  // The sheet's own window: its caption and buttons.
  Dialog& Frame() { return dialog_; }
  // The page shown now, to act on its controls.
  Dialog Page() const;
  int PageIndex() const;
  bool ApplyEnabled() const;
  // The whole sheet with its current page as a PNG file.
  bool Shot(const std::filesystem::path& png) const { return dialog_.Shot(png); }

  // A click on page `index`'s tab (the page being left may refuse).
  bool SelectPage(int index);
  bool Ok();
  bool Cancel();
  bool Apply();

 private:
  HWND tab() const;
  Dialog dialog_;
};

// While one lives, a page procedure that runs after its owner said the pages' context was released
// (winplat::SheetContextReleased) fails the test, once per late call.
class StrictSheets {
 public:
  StrictSheets();
  ~StrictSheets();
  StrictSheets(const StrictSheets&) = delete;
  StrictSheets& operator=(const StrictSheets&) = delete;
};

}  // namespace testkit
