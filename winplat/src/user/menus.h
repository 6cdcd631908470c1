// Menus: items with ids, flags and texts, popups holding their own menus; kept by the window manager.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "user/user_state.h"

namespace winplat::user {

struct MenuItem {
  UINT id = 0;
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  std::u16string text;
  HMENU sub = nullptr;
};

struct Menu {
  std::vector<MenuItem> items;
  std::u16string source;  // "#<id>" of the resource it was loaded from, "#<id>/<position>" for its popups
};

// WM_CANCELMODE: a shown popup menu closes with nothing picked.
constexpr UINT kCancelMode = 0x001F;

// The procedure of the popup menu class ("#32768").
LRESULT CALLBACK popup_menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// The menu a shown popup window (TrackPopupMenu's) shows; NULL for any other window.
HMENU popup_menu_of(HWND popup);

// A new menu's handle; lock held.
HMENU add_menu(Menu menu, DispatcherLock& lock);
// The menu and every popup it holds go; lock held.
void destroy_menu(HMENU h, DispatcherLock& lock);

// "#<id>" for an ordinal, else the name.
std::u16string resource_name(LPCWSTR name);
// Names the menu and its popups after the resource they were loaded from; lock held.
void name_menus(HMENU h, const std::u16string& source, DispatcherLock& lock);
// A TrackPopupMenu call for the record, with its result.
void record_tracked_menu(HMENU menu, UINT flags, int x, int y, HWND owner, INT_PTR result);

}  // namespace winplat::user
