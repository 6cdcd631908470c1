#include <algorithm>

#include <windows.h>
#include <winuser.h>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/memory_helpers.h"

namespace {

// Tells running applications that the printer's settings changed; a hung window is not waited for.
constexpr UINT kDevModeChangeTimeout = 300;

void BroadcastDevModeChange(LPCWSTR printerName) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(printerName), SMTO_ABORTIFHUNG,
                      kDevModeChangeTimeout, &result);
}

// A caller with a shorter public part (an older DEVMODE) gets its own record back as it came, its
// private part cut to the driver's size.
void CopyInputAsItCame(DEVMODEW* out, const DEVMODEW* in) {
  WORD extra = std::min<WORD>(in->dmDriverExtra, kPrivateDevModeSize);
  CopyBytes(out, in, in->dmSize);
  out->dmSpecVersion = in->dmSpecVersion;
  out->dmSize = in->dmSize;
  CopyBytes(reinterpret_cast<BYTE*>(out) + in->dmSize, reinterpret_cast<const BYTE*>(in) + in->dmSize, extra);
  out->dmDriverExtra = extra;
}

}  // namespace

LONG GetMergedDevMode(DEVMODEW* out, DEVMODEW* in, HANDLE printer, LPCWSTR printerName, DWORD mode) {
  if (mode == 0) return sizeof(DEVMODE_BUFFER);
  GlobalBlock<DEVMODE_BUFFER> block = AllocGlobalBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER));
  if (!block) return 0;
  DEVMODE_BUFFER* buffer = block.get();
  ReadPrinterDevMode(buffer, printer, printerName);
  bool merged = (mode & (DM_IN_BUFFER | kMergeModeInput)) && in;
  if (merged) {
    DWORD check = CheckDevModeHeader(in, printerName) & DevModeFaultMask();
    MergeDevModeEx(buffer, in, printer, printerName, check, kMergeCopiesNeedField);
  }
  if (mode & DM_UPDATE) {
    WritePrivateDevModeValue(buffer, printer);
    BroadcastDevModeChange(printerName);
  }
  if ((mode & DM_OUT_BUFFER) && out) {
    if (merged && in->dmSize < kPublicDevModeSize)
      CopyInputAsItCame(out, in);
    else
      CopyBytes(out, &buffer->dm, sizeof(buffer->dm));
  }
  if ((mode & kMergeModeWholeBuffer) && out) CopyBytes(out, buffer, sizeof(*buffer));
  return 1;
}
