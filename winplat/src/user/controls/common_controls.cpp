// The common-controls entry points: every process already has the classes, so there is nothing to load.
#include <commctrl.h>

#include "base/api_edge.h"

WINBASEAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return winplat::edge::call("InitCommonControlsEx", FALSE, [&]() -> BOOL {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return winplat::edge::fail(ERROR_INVALID_PARAMETER);
    return TRUE;
  });
}

WINBASEAPI void WINAPI InitCommonControls(void) {
  winplat::edge::run("InitCommonControls", [] {});
}
