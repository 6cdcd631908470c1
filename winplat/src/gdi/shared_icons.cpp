#include "gdi/shared_icons.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "gdi/front_objects.h"

namespace winplat::front {
namespace {

// An ordinal as "#<n>", a name as itself.
std::u16string resource_key(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    std::string n = "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name) & 0xFFFF);
    return std::u16string(n.begin(), n.end());
  }
  return std::u16string(name);
}

}  // namespace

HICON LoadSharedIcon(HINSTANCE module, LPCWSTR name) {
  static std::mutex lock;
  static std::map<std::pair<HINSTANCE, std::u16string>, HICON> icons;
  std::lock_guard guard(lock);
  auto key = std::make_pair(module, resource_key(name));
  auto found = icons.find(key);
  if (found != icons.end() && FindKind(found->second, Kind::kIcon)) return found->second;
  HICON icon = LoadIconW(module, name);
  if (!icon) return nullptr;
  FindKind(icon, Kind::kIcon)->shared = true;
  icons[key] = icon;
  return icon;
}

}  // namespace winplat::front
