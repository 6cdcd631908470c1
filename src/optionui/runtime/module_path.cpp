// The library's own file: its name without folder and extension, and its drive and folder.
#include <string_view>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/runtime_state.h"

namespace {

constexpr DWORD kPathChars = MAX_PATH;

struct PathParts {
  std::u16string_view folder;  // drive and folder, ending with the backslash
  std::u16string_view name;    // without the extension
};

HMODULE OwnModule() {
  if (HMODULE m = ou::Library().module) return m;
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &m);
  return m;
}

PathParts Split(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  size_t start = slash == std::u16string_view::npos ? 0 : slash + 1;
  if (start == 0 && path.size() >= 2 && path[1] == u':') start = 2;
  std::u16string_view file = path.substr(start);
  size_t dot = file.find_last_of(u'.');
  return {path.substr(0, start), dot == std::u16string_view::npos ? file : file.substr(0, dot)};
}

// The part of the module path `pick` chooses, copied whole or not at all.
template <typename Pick>
bool CopyPart(LPWSTR buffer, DWORD chars, Pick pick) {
  WCHAR path[kPathChars + 1] = {};
  DWORD n = GetModuleFileNameW(OwnModule(), path, kPathChars);
  if (n == 0 || n >= kPathChars || !buffer) return false;
  std::u16string_view part = pick(Split(std::u16string_view(path, n)));
  if (part.size() + 1 > chars) return false;
  part.copy(reinterpret_cast<char16_t*>(buffer), part.size());
  buffer[part.size()] = 0;
  return true;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouGetModuleName(LPWSTR buffer, DWORD chars) {
  return CopyPart(buffer, chars, [](const PathParts& p) { return p.name; });
}

DLLEXPORT BOOL WINAPI CouGetModuleDir(LPWSTR buffer, DWORD chars) {
  return CopyPart(buffer, chars, [](const PathParts& p) { return p.folder; });
}
