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
};

// The procedure of the popup menu class ("#32768").
LRESULT CALLBACK popup_menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// A new menu's handle; lock held.
HMENU add_menu(Menu menu, DispatcherLock& lock);
// The menu and every popup it holds go; lock held.
void destroy_menu(HMENU h, DispatcherLock& lock);

}  // namespace winplat::user
