// What tests read of menus: the resource a menu came from, the popups tracked, the menus alive.
#include <winplat/menu_control.h>

#include <mutex>

#include "base/api_edge.h"
#include "user/menus.h"

namespace winplat::user {
namespace {

// The list has its own mutex, apart from the dispatcher lock that guards the menus themselves.
struct Tracked {
  std::mutex lock;
  std::vector<TrackedMenu> calls;
};

Tracked& tracked() {
  static auto* t = new Tracked;  // used until the process ends
  return *t;
}

// Copies the items, so a record still holds after the menu changes or is destroyed. It lists one
// level, without the contents of popups; an unknown handle gives an empty list.
std::vector<TrackedMenuItem> items_of(HMENU h) {
  std::vector<TrackedMenuItem> out;
  auto lock = kernel::lock_dispatcher();
  auto it = state(lock).menus.find(h);
  if (it == state(lock).menus.end()) return out;
  for (const MenuItem& item : it->second->items) out.push_back({item.id, item.flags, item.text});
  return out;
}

std::u16string source_of(HMENU h) {
  auto lock = kernel::lock_dispatcher();
  auto it = state(lock).menus.find(h);
  return it == state(lock).menus.end() ? std::u16string() : it->second->source;
}

}  // namespace

// An integer name becomes its number in decimal, so 101 gives #101; a string name is used as it
// is.
std::u16string resource_name(LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) return reinterpret_cast<const char16_t*>(name);
  std::u16string s = u"#";
  for (char c : std::to_string(reinterpret_cast<ULONG_PTR>(name))) s += static_cast<char16_t>(c);
  return s;
}

// Each popup is named by its path of positions: under #101, the popup at position 2 is #101/2 and
// one at the start of that is #101/2/0. Separators and plain items count as positions too.
void name_menus(HMENU h, const std::u16string& source, DispatcherLock& lock) {
  auto it = state(lock).menus.find(h);
  if (it == state(lock).menus.end()) return;
  it->second->source = source;
  size_t position = 0;
  for (const MenuItem& item : it->second->items) {
    if (item.sub) {
      std::u16string sub = source + u"/";
      for (char c : std::to_string(position)) sub += static_cast<char16_t>(c);
      name_menus(item.sub, sub, lock);
    }
    ++position;
  }
}

void record_tracked_menu(HMENU menu, UINT flags, int x, int y, HWND owner, INT_PTR result) {
  // source_of and items_of take and release the dispatcher lock here, before t.lock is taken, so
  // the two are not held together.
  TrackedMenu call{menu, source_of(menu), items_of(menu), flags, POINT{x, y}, owner, result};
  Tracked& t = tracked();
  std::lock_guard g(t.lock);
  t.calls.push_back(std::move(call));
}

}  // namespace winplat::user

namespace winplat {

std::vector<TrackedMenu> TrackedMenus() {
  return edge::always("TrackedMenus", std::vector<TrackedMenu>{}, [] {
    auto& t = user::tracked();
    std::lock_guard g(t.lock);
    // The copy is made while the guard is still held.
    return t.calls;
  });
}

void ClearTrackedMenus() {
  edge::always("ClearTrackedMenus", 0, [] {
    auto& t = user::tracked();
    std::lock_guard g(t.lock);
    t.calls.clear();
    return 0;
  });
}

// Every popup has its own table entry, so a menu with two popups counts as three. System menus
// count once GetSystemMenu has made them.
size_t LiveMenuCount() {
  return edge::always("LiveMenuCount", size_t{0}, [] {
    auto lock = kernel::lock_dispatcher();
    return user::state(lock).menus.size();
  });
}

}  // namespace winplat
