// The job attributes the spooler asks before it despools: one page per side, no border, the copies of
// the DEVMODE, and the page order the label winder needs.
#include <winddiui.h>
#include <windows.h>
#include <winspool.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/spooler_buffer.h"
#include "driver/ui/label_winder.h"

namespace {

constexpr DWORD kFullScale = 100;  // percent

ATTRIBUTE_INFO_4 Attributes(const PRIVATE_DEVMODE& merged, bool reverse) {
  ATTRIBUTE_INFO_4 a{};
  a.dwJobNumberOfPagesPerSide = 1;
  a.dwDrvNumberOfPagesPerSide = 1;
  a.dwNupBorderFlags = NO_BORDER_PRINT;
  a.dwJobPageOrderFlags = reverse ? REVERSE_PRINT : NORMAL_PRINT;
  a.dwDrvPageOrderFlags = NORMAL_PRINT;
  a.dwJobNumberOfCopies = static_cast<DWORD>(merged.dmPublic.dmCopies);
  a.dwDrvNumberOfCopies = static_cast<DWORD>(merged.dmPublic.dmCopies);
  a.dwColorOptimization = NO_COLOR_OPTIMIZATION;
  // From the merged DEVMODE: the caller's may be missing, and after the merge both agree.
  a.dmPrintQuality = merged.dmPublic.dmPrintQuality;
  a.dmYResolution = merged.dmPublic.dmYResolution;
  a.dwDuplexFlags = 0;
  a.dwNupDirection = 0;
  a.dwBookletFlags = 0;
  a.dwScalingPercentX = kFullScale;
  a.dwScalingPercentY = kFullScale;
  return a;
}

SIZE_T LevelSize(DWORD level) {
  switch (level) {
    case 2:
      return sizeof(ATTRIBUTE_INFO_2);
    case 3:
      return sizeof(ATTRIBUTE_INFO_3);
    case 4:
      return sizeof(ATTRIBUTE_INFO_4);
    default:
      return sizeof(ATTRIBUTE_INFO_1);
  }
}

}  // namespace

BOOL WINAPI DrvQueryJobAttributes(HANDLE hPrinter, PDEVMODEW pDevMode, DWORD dwLevel, LPBYTE lpAttributeInfo) {
  if (!lpAttributeInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SpoolerBuffer info;
  if (!info.FetchPrinter(hPrinter, 2) || !info.as<PRINTER_INFO_2W>()) return FALSE;
  // The whole name: the utility API and the merge look the printer up by it.
  LPCWSTR name = info.as<PRINTER_INFO_2W>()->pPrinterName;
  if (!name || !name[0]) return FALSE;
  HeapBlock<DEVMODE_BUFFER> work = AllocHeapBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER));
  if (!work) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (!GetMergedDevMode(&work->dm.dmPublic, pDevMode, hPrinter, name, kMergeModeWholeBuffer | kMergeModeInput))
    return FALSE;
  bool reverse = WantsReverseForWinder(hPrinter, name, work->dm);
  ATTRIBUTE_INFO_4 attributes = Attributes(work->dm, reverse);
  CopyBytes(lpAttributeInfo, &attributes, LevelSize(dwLevel));
  return TRUE;
}
