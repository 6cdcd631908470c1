// Menus from RT_MENU resources (MENUITEMTEMPLATE: a 4-byte header, items whose last one at each level
// has MF_END, a popup's items right after its text), made in code, and a window's system menu.
#include <cstring>
#include <optional>
#include <span>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/menus.h"

namespace winplat::user {

// The handle is a key made from a counter, not a pointer, so a stale one is simply not found in
// the table.
HMENU add_menu(Menu menu, DispatcherLock& lock) {
  auto& s = state(lock);
  auto h = reinterpret_cast<HMENU>(0x30000 + s.next_menu++);
  s.menus[h] = std::make_shared<Menu>(std::move(menu));
  return h;
}

// Destroys the menu with all its popups; an unknown handle is ignored. The entry is erased before
// its items are walked, so a menu that contains itself does not recurse forever, and m keeps the
// items alive during the walk.
void destroy_menu(HMENU h, DispatcherLock& lock) {
  auto& menus = state(lock).menus;
  auto it = menus.find(h);
  if (it == menus.end()) return;
  auto m = it->second;
  menus.erase(it);
  for (auto& item : m->items)
    if (item.sub) destroy_menu(item.sub, lock);
}

namespace {

// MF_END has the same value as MF_HILITE, so it is stripped from the flags an item stores.
constexpr WORD kMfEnd = 0x80;
constexpr size_t kMaxDepth = 16;

// Each read checks the remaining bytes before moving at_, so the subtraction cannot wrap. Running
// out gives nullopt, also for a text that lacks its closing zero, and the whole load then fails.
class MenuReader {
 public:
  explicit MenuReader(std::span<const BYTE> b) : b_(b) {}
  std::optional<WORD> word() {
    if (b_.size() - at_ < 2) return std::nullopt;
    WORD v;
    std::memcpy(&v, b_.data() + at_, 2);
    at_ += 2;
    return v;
  }
  std::optional<std::u16string> text() {
    std::u16string s;
    for (;;) {
      auto c = word();
      if (!c) return std::nullopt;
      if (!*c) return s;
      s += static_cast<char16_t>(*c);
    }
  }

 private:
  std::span<const BYTE> b_;
  size_t at_ = 0;
};

// One level of items; false for bytes that end early or nest too deep.
bool read_level(MenuReader& r, Menu& menu, size_t depth, DispatcherLock& lock) {
  // The top level is depth 0, so popups may nest 16 deep. The limit keeps resource bytes from
  // driving the recursion without bound.
  if (depth > kMaxDepth) return false;
  for (;;) {
    auto flags = r.word();
    if (!flags) return false;
    MenuItem item;
    item.flags = *flags & ~kMfEnd;
    // A popup entry has no id word; reading one would swallow the first character of its text.
    if (!(*flags & MF_POPUP)) {
      auto id = r.word();
      if (!id) return false;
      item.id = *id;
    }
    auto text = r.text();
    if (!text) return false;
    item.text = std::move(*text);
    // A separator is stored in the resource as an entry with no id and no text, so it gets its
    // flag here.
    if (!(item.flags & MF_POPUP) && !item.id && item.text.empty()) item.flags |= MF_SEPARATOR;
    if (item.flags & MF_POPUP) {
      Menu sub;
      // A popup's items follow its text directly, so the same reader carries on one level down. On
      // failure sub has no handle yet, but popups already finished inside it are in the table and
      // must be destroyed here. Each outer level, up to LoadMenuW, does the same for its own.
      if (!read_level(r, sub, depth + 1, lock)) {
        for (auto& i : sub.items)
          if (i.sub) destroy_menu(i.sub, lock);
        return false;
      }
      item.sub = add_menu(std::move(sub), lock);
      // The id of a popup item is its handle's value, not a command; GetMenuItemID answers -1 for
      // such items.
      item.id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(item.sub));
    }
    menu.items.push_back(std::move(item));
    // This must test the raw word, since item.flags no longer has the end bit.
    if (*flags & kMfEnd) return true;
  }
}

std::shared_ptr<Menu> find_menu(HMENU h, DispatcherLock& lock) {
  auto& menus = state(lock).menus;
  auto it = menus.find(h);
  return it == menus.end() ? nullptr : it->second;
}

// The item by position or by command (searching popups too).
MenuItem* find_item(HMENU h, UINT which, UINT flags, DispatcherLock& lock, size_t depth = 0) {
  // The result points into the menu's items vector, so it is good only while the lock is held and
  // nothing is appended to that menu.
  auto m = find_menu(h, lock);
  if (!m || depth > kMaxDepth) return nullptr;
  // A position refers to this menu alone and does not descend into popups. MF_BYCOMMAND is 0, so a
  // missing MF_BYPOSITION means a search by command.
  if (flags & MF_BYPOSITION) return which < m->items.size() ? &m->items[which] : nullptr;
  for (auto& item : m->items) {
    // Popup items are not matched by id, so changing one takes its position. The search is depth
    // first, and the first of duplicate ids wins.
    if (!(item.flags & MF_POPUP) && item.id == which) return &item;
    if (item.sub)
      if (auto* found = find_item(item.sub, which, flags, lock, depth + 1)) return found;
  }
  return nullptr;
}

Menu system_menu() {
  Menu m;
  m.items = {{SC_RESTORE, 0, u"&Restore", nullptr}, {SC_MOVE, 0, u"&Move", nullptr},
             {SC_SIZE, 0, u"&Size", nullptr},       {SC_MINIMIZE, 0, u"Mi&nimize", nullptr},
             {SC_MAXIMIZE, 0, u"Ma&ximize", nullptr}, {0, MF_SEPARATOR, u"", nullptr},
             {SC_CLOSE, 0, u"&Close\tAlt+F4", nullptr}};
  return m;
}

// Sets the bits of `mask` to those of `value`; the item's previous bits of `mask`, or -1.
LONG change_item(HMENU menu, UINT which, UINT flags, UINT mask, UINT value) {
  // `flags` selects how the item is found, while `mask` picks the state bits out of `value`;
  // callers pass one argument for both. Enabling a grayed item, with mask 3 and value 0, turns
  // flags 1 into 0 and returns 1. A missing item gives -1 without setting the last error.
  auto lock = kernel::lock_dispatcher();
  if (!find_menu(menu, lock)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  MenuItem* item = find_item(menu, which, flags, lock);
  if (!item) return -1;
  UINT before = item->flags & mask;
  item->flags = (item->flags & ~mask) | (value & mask);
  return static_cast<LONG>(before);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI HMENU WINAPI LoadMenuW(HINSTANCE hInstance, LPCWSTR lpMenuName) {
  return winplat::edge::call("LoadMenuW", nullptr, [&]() -> HMENU {
    HRSRC found = FindResourceW(hInstance, lpMenuName, RT_MENU);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(hInstance, found);
    DWORD size = SizeofResource(hInstance, found);
    const auto* p = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    // The two header words are read next, so at least 4 bytes must be there.
    if (!p || size < 4) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), nullptr;
    WORD version = 0, offset = 0;
    std::memcpy(&version, p, 2);
    std::memcpy(&offset, p + 2, 2);
    // The offset counts from the end of the header. With offset 2 and size 10 the items start at
    // byte 6 and span 4 bytes; rejecting larger offsets keeps the size passed below from wrapping.
    // Extended menu templates, which carry version 1, are refused.
    if (version != 0 || 4u + offset > size) return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), nullptr;
    u::MenuReader r({p + 4 + offset, size - 4u - offset});
    // Held from parsing to naming, because read_level adds popups to the table as it goes and
    // nobody should see a half-built menu.
    auto lock = k::lock_dispatcher();
    u::Menu menu;
    if (!u::read_level(r, menu, 0, lock)) {
      // The top menu has no handle yet, so just its finished popups need removing.
      for (auto& i : menu.items)
        if (i.sub) u::destroy_menu(i.sub, lock);
      return SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND), nullptr;
    }
    HMENU made = u::add_menu(std::move(menu), lock);
    // Naming looks the menu up by handle, so it must follow add_menu.
    u::name_menus(made, u::resource_name(lpMenuName), lock);
    return made;
  });
}

WINBASEAPI HMENU WINAPI CreatePopupMenu(void) {
  return winplat::edge::call("CreatePopupMenu", nullptr, [&]() -> HMENU {
    auto lock = k::lock_dispatcher();
    return u::add_menu({}, lock);
  });
}

WINBASEAPI HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos) {
  return winplat::edge::call("GetSubMenu", nullptr, [&]() -> HMENU {
    auto lock = k::lock_dispatcher();
    // An item without a popup gives NULL, the same as a position out of range, and the last error
    // is not set here.
    auto* item = nPos < 0 ? nullptr : u::find_item(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, lock);
    return item ? item->sub : nullptr;
  });
}

WINBASEAPI int WINAPI GetMenuItemCount(HMENU hMenu) {
  return winplat::edge::call("GetMenuItemCount", -1, [&]() -> int {
    auto lock = k::lock_dispatcher();
    auto m = u::find_menu(hMenu, lock);
    if (!m) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return -1;
    }
    return static_cast<int>(m->items.size());
  });
}

WINBASEAPI UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos) {
  return winplat::edge::call("GetMenuItemID", UINT(-1), [&]() -> UINT {
    auto lock = k::lock_dispatcher();
    auto* item = nPos < 0 ? nullptr : u::find_item(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION, lock);
    // A separator from a resource gives 0, while a popup or a missing item gives -1.
    return item && !(item->flags & MF_POPUP) ? item->id : UINT(-1);
  });
}

WINBASEAPI UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags) {
  return winplat::edge::call("GetMenuState", UINT(-1), [&]() -> UINT {
    auto lock = k::lock_dispatcher();
    auto* item = u::find_item(hMenu, uId, uFlags, lock);
    if (!item) return UINT(-1);
    if (!item->sub) return item->flags;
    auto sub = u::find_menu(item->sub, lock);
    // For a popup the item count goes above the low byte: three items and MF_POPUP (0x10) give
    // 0x310. If the popup has been destroyed on its own, the count is 0.
    return static_cast<UINT>((sub ? sub->items.size() : 0) << 8) | (item->flags & 0xFF);
  });
}

WINBASEAPI BOOL WINAPI AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem) {
  return winplat::edge::call("AppendMenuW", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    auto m = u::find_menu(hMenu, lock);
    if (!m) return u::fail(ERROR_INVALID_MENU_HANDLE);
    u::MenuItem item;
    // Flags outside this list are dropped without an error.
    item.flags = uFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
    if (uFlags & MF_POPUP) {
      item.sub = reinterpret_cast<HMENU>(uIDNewItem);
      // The popup must exist already. From then on it belongs to this menu in that destroying the
      // menu destroys it too.
      if (!u::find_menu(item.sub, lock)) return u::fail(ERROR_INVALID_MENU_HANDLE);
    }
    item.id = static_cast<UINT>(uIDNewItem);
    if (lpNewItem && !(uFlags & MF_SEPARATOR)) item.text = reinterpret_cast<const char16_t*>(lpNewItem);
    m->items.push_back(std::move(item));
    return TRUE;
  });
}

WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert) {
  return winplat::edge::call("GetSystemMenu", nullptr, [&]() -> HMENU {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), nullptr;
    if (bRevert) {
      if (w->system_menu) u::destroy_menu(w->system_menu, lock);
      // Must be cleared, or the next call would return the destroyed menu's handle.
      w->system_menu = nullptr;
      return nullptr;
    }
    // Made on first request and kept, so a program's changes last until it asks to revert.
    if (!w->system_menu) w->system_menu = u::add_menu(u::system_menu(), lock);
    return w->system_menu;
  });
}

WINBASEAPI BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable) {
  return winplat::edge::call("EnableMenuItem", -1, [&]() -> BOOL {
    // MF_ENABLED is 0, so passing it clears both bits. The result is the previous state, or -1.
    return u::change_item(hMenu, uIDEnableItem, uEnable, MF_GRAYED | MF_DISABLED, uEnable);
  });
}

WINBASEAPI DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck) {
  return winplat::edge::call("CheckMenuItem", DWORD(-1), [&]() -> DWORD {
    return static_cast<DWORD>(u::change_item(hMenu, uIDCheckItem, uCheck, MF_CHECKED, uCheck));
  });
}

WINBASEAPI BOOL WINAPI DestroyMenu(HMENU hMenu) {
  return winplat::edge::call("DestroyMenu", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    // destroy_menu ignores unknown handles, so the error has to be raised here, under the same
    // lock.
    if (!u::find_menu(hMenu, lock)) return u::fail(ERROR_INVALID_MENU_HANDLE);
    u::destroy_menu(hMenu, lock);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI IsMenu(HMENU hMenu) {
  return winplat::edge::call("IsMenu", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    return u::find_menu(hMenu, lock) ? TRUE : FALSE;
  });
}
