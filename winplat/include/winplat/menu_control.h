// Popup menus as tests see them: each TrackPopupMenu call of this process is recorded with what it
// showed and what came of it, and the menus alive can be counted. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winplat {

struct TrackedMenuItem {
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  std::u16string text;
};

struct TrackedMenu {
  HMENU menu = nullptr;
  // "#<id>" of the menu resource it was loaded from, "#<id>/<position>" for one of its popups; empty
  // for a menu made in code.
  std::u16string source;
  std::vector<TrackedMenuItem> items;
  UINT flags = 0;
  POINT point{};
  HWND owner = nullptr;
  INT_PTR result = 0;  // the command picked, 0 when the menu was dismissed
};

// The TrackPopupMenu calls of this process since the last clear that showed a menu, oldest first.
WINPLAT_EXPORT std::vector<TrackedMenu> TrackedMenus();
WINPLAT_EXPORT void ClearTrackedMenus();
// The menus of this process not destroyed yet (popups held by a menu count on their own).
WINPLAT_EXPORT size_t LiveMenuCount();

}  // namespace winplat
