// FindResourceW/ExW, LoadResource, LockResource, SizeofResource, FreeResource, EnumResourceNamesW,
// EnumResourceLanguagesW.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "modules/api_edge.h"
#include "resources/resource_lookup.h"

using winplat::modules::fail;
namespace res = winplat::resources;

namespace {

constexpr DWORD kErrorResourceEnumUserStop = 15106;  // ERROR_RESOURCE_ENUM_USER_STOP

HRSRC find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  if (!type || !name) return fail<HRSRC>(nullptr, ERROR_INVALID_PARAMETER);
  auto hit = res::find_resource(module, res::res_id(type), res::res_id(name), language);
  return hit ? res::to_hrsrc(*hit) : nullptr;
}

}  // namespace

WINBASEAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  return winplat::edge::call("FindResourceW", static_cast<HRSRC>(nullptr),
                             [&] { return find(hModule, lpType, lpName, 0); });
}

WINBASEAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  return winplat::edge::call("FindResourceExW", static_cast<HRSRC>(nullptr),
                 [&] { return find(hModule, lpType, lpName, wLanguage); });
}

WINBASEAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  return winplat::edge::call("LoadResource", static_cast<HGLOBAL>(nullptr), [&]() -> HGLOBAL {
    auto e = res::from_hrsrc(hModule, hResInfo);
    if (!e) return fail<HGLOBAL>(nullptr, ERROR_RESOURCE_DATA_NOT_FOUND);
    return const_cast<uint8_t*>(e->data.data());
  });
}

// Resources are mapped with their module: the loaded handle is the data itself.
WINBASEAPI LPVOID WINAPI LockResource(HGLOBAL hResData) {
  return winplat::edge::call("LockResource", nullptr, [&]() -> LPVOID { return hResData; });
}

WINBASEAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  return winplat::edge::call("SizeofResource", DWORD{0}, [&]() -> DWORD {
    auto e = res::from_hrsrc(hModule, hResInfo);
    if (!e) return fail<DWORD>(0, ERROR_RESOURCE_DATA_NOT_FOUND);
    return static_cast<DWORD>(e->data.size());
  });
}

// Obsolete since 32-bit Windows: nothing to free, and it reports FALSE.
WINBASEAPI BOOL WINAPI FreeResource(HGLOBAL) {
  return winplat::edge::call("FreeResource", FALSE, [&]() -> BOOL { return FALSE; });
}

WINBASEAPI BOOL WINAPI EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc,
                                          LONG_PTR lParam) {
  return winplat::edge::call("EnumResourceNamesW", FALSE, [&]() -> BOOL {
    if (!lpType || !lpEnumFunc) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    auto view = winplat::rsrc::BlobView::parse(res::blob_of(hModule));
    if (!view || view->size() == 0) return fail<BOOL>(FALSE, ERROR_RESOURCE_DATA_NOT_FOUND);
    res::ResId type = res::res_id(lpType);
    std::vector<std::u16string> names;
    std::vector<WORD> ids;
    for (size_t i = 0; i < view->size(); ++i) {
      auto e = view->entry(i);
      bool type_match = type.is_id ? !(e.type & winplat::rsrc::kNameIsString) && e.type == type.id
                                   : (e.type & winplat::rsrc::kNameIsString) && winplat::equal_nocase(view->name_text(e.type), type.name);
      if (!type_match) continue;
      if (e.name & winplat::rsrc::kNameIsString)
        names.push_back(view->name_text(e.name));
      else
        ids.push_back(static_cast<WORD>(e.name));
    }
    if (names.empty() && ids.empty()) return fail<BOOL>(FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND);
    // Windows lists string names first, in order, then the numbers in ascending order, each name once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (auto& n : names)
      if (!lpEnumFunc(hModule, lpType, n.data(), lParam)) return fail<BOOL>(FALSE, kErrorResourceEnumUserStop);
    for (WORD id : ids)
      if (!lpEnumFunc(hModule, lpType, MAKEINTRESOURCEW(id), lParam))
        return fail<BOOL>(FALSE, kErrorResourceEnumUserStop);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI EnumResourceLanguagesW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName,
                                              ENUMRESLANGPROCW lpEnumFunc, LONG_PTR lParam) {
  return winplat::edge::call("EnumResourceLanguagesW", FALSE, [&]() -> BOOL {
    if (!lpType || !lpName || !lpEnumFunc) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    auto view = winplat::rsrc::BlobView::parse(res::blob_of(hModule));
    if (!view || view->size() == 0) return fail<BOOL>(FALSE, ERROR_RESOURCE_DATA_NOT_FOUND);
    res::ResId type = res::res_id(lpType);
    res::ResId name = res::res_id(lpName);
    auto matches = [&](uint32_t field, const res::ResId& id) {
      return id.is_id ? !(field & winplat::rsrc::kNameIsString) && field == id.id
                      : (field & winplat::rsrc::kNameIsString) && winplat::equal_nocase(view->name_text(field), id.name);
    };
    bool type_seen = false;
    std::vector<WORD> languages;
    for (size_t i = 0; i < view->size(); ++i) {
      auto e = view->entry(i);
      if (!matches(e.type, type)) continue;
      type_seen = true;
      if (matches(e.name, name)) languages.push_back(e.lang);
    }
    if (!type_seen) return fail<BOOL>(FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND);
    if (languages.empty()) return fail<BOOL>(FALSE, ERROR_RESOURCE_NAME_NOT_FOUND);
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    for (WORD language : languages)
      if (!lpEnumFunc(hModule, lpType, lpName, language, lParam)) return fail<BOOL>(FALSE, kErrorResourceEnumUserStop);
    return TRUE;
  });
}
