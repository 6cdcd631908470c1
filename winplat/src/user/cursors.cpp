// Cursors and LoadImageW. There is no pointer on this machine: the system cursors are handles that stay
// the same for the process's life, and SetCursor only records which one is set.
#include <atomic>

#include "base/api_edge.h"
#include "gdi/shared_icons.h"
#include "user/api_edge.h"

namespace winplat::user {
namespace {

constexpr WORD kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642, 32643,
                                   32644, 32645, 32646, 32648, 32649, 32650, 32651};
// One byte per system cursor: its address is the cursor's handle.
char g_cursors[std::size(kSystemCursors)];
std::atomic<HCURSOR> g_current{nullptr};

HCURSOR system_cursor(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) {
    auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    for (size_t i = 0; i < std::size(kSystemCursors); ++i)
      if (kSystemCursors[i] == id) return reinterpret_cast<HCURSOR>(&g_cursors[i]);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

// A module's own cursors are not built into modules here (the resource compiler has no CURSOR); asking
// for one answers what FindResourceW says of it.
WINBASEAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  return winplat::edge::call("LoadCursorW", nullptr, [&]() -> HCURSOR {
    if (!hInstance) return u::system_cursor(lpCursorName);
    if (!FindResourceW(hInstance, lpCursorName, RT_GROUP_CURSOR)) return nullptr;
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  });
}

WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  return winplat::edge::always("SetCursor", nullptr, [&]() -> HCURSOR { return u::g_current.exchange(hCursor); });
}

WINBASEAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int, int, UINT fuLoad) {
  return winplat::edge::call("LoadImageW", nullptr, [&]() -> HANDLE {
    if (fuLoad & LR_LOADFROMFILE) return SetLastError(ERROR_NOT_SUPPORTED), nullptr;
    switch (type) {
      case IMAGE_BITMAP:
        return LoadBitmapW(hInst, name);
      case IMAGE_ICON:
        return hInst && (fuLoad & LR_SHARED) ? winplat::front::LoadSharedIcon(hInst, name) : LoadIconW(hInst, name);
      case IMAGE_CURSOR:
        return LoadCursorW(hInst, name);
      default:
        return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    }
  });
}
