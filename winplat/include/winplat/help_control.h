// The help viewer as tests see it: no help window is shown; each HtmlHelpW call is recorded.
// Not part of the Windows API.
#pragma once
#include <htmlhelp.h>
#include <windows.h>

#include <optional>

#include <string>
#include <vector>

namespace winplat {

struct HtmlHelpCall {
  HWND caller = nullptr;
  std::u16string file;
  UINT command = 0;
  DWORD_PTR data = 0;
  // HH_DISPLAY_TEXT_POPUP: a copy of the HH_POPUP the call pointed to when its cbStruct was the record's
  // size (its two string pointers cleared), with the strings themselves.
  std::optional<HH_POPUP> popup;
  std::u16string popup_text;
  std::u16string popup_font;
};

// The calls of HtmlHelpW in this process since the last clear, oldest first.
WINPLAT_EXPORT std::vector<HtmlHelpCall> HtmlHelpCalls();
WINPLAT_EXPORT void ClearHtmlHelpCalls();

}  // namespace winplat
