// The help viewer as tests see it: no help window is shown; each HtmlHelpW call is recorded.
// Not part of the Windows API.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winplat {

struct HtmlHelpCall {
  HWND caller = nullptr;
  std::u16string file;
  UINT command = 0;
  DWORD_PTR data = 0;
};

// The calls of HtmlHelpW in this process since the last clear, oldest first.
WINPLAT_EXPORT std::vector<HtmlHelpCall> HtmlHelpCalls();
WINPLAT_EXPORT void ClearHtmlHelpCalls();

}  // namespace winplat
