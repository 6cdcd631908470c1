// Window properties: one HANDLE per name (compared without case) or atom.
#include "base/api_edge.h"
#include "base/utf16.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// Turns a name into the map key: atom 5 becomes "#5", and "Foo" becomes "FOO". The text "#5"
// therefore names the same property as atom 5. A null name has no key.
std::optional<std::u16string> key(LPCWSTR name) {
  if (!name) return std::nullopt;
  if (is_atom(name)) {
    std::u16string k = u"#";
    for (char c : std::to_string(atom_of(name))) k += static_cast<char16_t>(c);
    return k;
  }
  std::u16string k(wview(name));
  // Only a to z are folded, by their distance of 32 from the capitals: 'a' (97) becomes 'A' (65).
  // Other characters are compared as they are.
  for (auto& c : k)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return k;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  return winplat::edge::call("SetPropW", FALSE, [&]() -> BOOL {
    auto name = u::key(lpString);
    if (!name) return u::fail(ERROR_INVALID_PARAMETER);
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    // An existing value under the same key is replaced. A null hData is stored too, and GetPropW
    // then answers as if the property were absent.
    w->props[*name] = hData;
    return TRUE;
  });
}

WINBASEAPI HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
  return winplat::edge::call("GetPropW", nullptr, [&]() -> HANDLE {
    auto name = u::key(lpString);
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w || !name) return nullptr;
    auto it = w->props.find(*name);
    return it == w->props.end() ? nullptr : it->second;
  });
}

WINBASEAPI HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
  return winplat::edge::call("RemovePropW", nullptr, [&]() -> HANDLE {
    auto name = u::key(lpString);
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w || !name) return nullptr;
    auto it = w->props.find(*name);
    if (it == w->props.end()) return nullptr;
    // The value is taken out first, because erase invalidates the iterator.
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
  });
}
