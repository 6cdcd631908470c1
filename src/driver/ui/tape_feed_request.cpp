// The tape fed through the printer (and cut) from the utility page. The language monitor shows the
// feed's progress and errors itself, so the export's result is not looked at.
#include "driver/ui/utility_page.h"

#include "driver/ui/device_port_check.h"
#include "driver/ui/utility_loading.h"

namespace {

using TapeFeed2Fn = int(WINAPI*)(LPCWSTR, DWORD, const DEVMODEW*);

}  // namespace

void RequestTapeFeed(HWND owner, const UI_CONTEXT* context, int cut) {
  if (!CheckDevicePort(owner, context)) return;
  ScopedUtilityLibrary utility;
  auto feed = utility.Find<TapeFeed2Fn>("TapeFeed2W");
  if (!feed) return;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const DEVMODEW* dm = context->devMode ? &context->devMode->dm.dmPublic : nullptr;
  feed(context->printerName, static_cast<DWORD>(cut), dm);
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}
