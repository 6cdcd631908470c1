// DrawIconEx. An icon object carries its group directory only, not its images' pixels, so drawing checks
// the icon, the device context and the flags and paints nothing into the context.
#include <windows.h>
#include <wingdi.h>

#include "base/api_edge.h"
#include "gdi/front_objects.h"

WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int, int, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH,
                                  UINT diFlags) {
  return winplat::edge::call("DrawIconEx", FALSE, [&]() -> BOOL {
    if (!winplat::front::FindKind(hIcon, winplat::front::Kind::kIcon)) {
      SetLastError(ERROR_INVALID_CURSOR_HANDLE);
      return FALSE;
    }
    DWORD type = hdc ? GetObjectType(hdc) : 0;
    if (type != OBJ_DC && type != OBJ_MEMDC) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (cxWidth < 0 || cyWidth < 0 || (diFlags & DI_NORMAL) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return TRUE;
  });
}
