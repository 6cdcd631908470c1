/*
 * Fetches the printer's level-2 information once and tests it in a fixed order: information
 * available, port accepted, queue empty. The first test that fails shows its own message and ends
 * the check, so the user sees one reason at a time. The answer describes only the moment of the
 * call, as nothing here holds the queue or the port afterwards.
 */
#include "driver/ui/device_port_check.h"

#include <winspool.h>

#include <iterator>

#include "driver/common/resource_helpers.h"
#include "driver/common/spooler_buffer.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/maker_tcp_port.h"
#include "driver/ui/ui_module.h"

namespace {

constexpr int kMessageChars = 260;

// Compares the first three characters with case: "USB001" passes, "usb001" does not. A null name
// fails at the first step, and a shorter one at its terminator.
bool OnUsbPort(LPCWSTR port) {
  static constexpr char16_t kUsb[] = u"USB";
  for (int i = 0; i < 3; ++i)
    if (!port || port[i] != kUsb[i]) return false;
  return true;
}

void ShowRefusal(HWND owner, const UI_CONTEXT* context, UINT textId, UINT icon, LPCWSTR port = nullptr) {
  WCHAR text[kMessageChars] = {};
  LoadStringText(GetUiModuleHandle(), textId, text, kMessageChars);
  if (port) {
    WCHAR format[kMessageChars] = {};
    // The loaded text becomes the format, so it is copied out first; formatting `text` into itself
    // would overwrite its own source.
    CopyString(format, kMessageChars, text);
    FormatStringW(text, kMessageChars, format, port);
  }
  MessageBoxW(owner, text, context->printerName, MB_SETFOREGROUND | icon);
}

}  // namespace

BOOL CheckDevicePort(HWND owner, const UI_CONTEXT* context) {
  if (!context) return FALSE;
  SpoolerBuffer info;
  const PRINTER_INFO_2W* pi = info.FetchPrinter(context->printerHandle, 2) ? info.as<PRINTER_INFO_2W>() : nullptr;
  if (!pi) {
    ShowRefusal(owner, context, kPrinterInfoErrorText, MB_ICONINFORMATION);
    return FALSE;
  }
  if (!OnUsbPort(pi->pPortName) && !IsMakerTcpPort(pi->pPortName)) {
    ShowRefusal(owner, context, kPortNotDedicatedText, MB_ICONERROR, OrEmpty(pi->pPortName));
    return FALSE;
  }
  if (pi->cJobs != 0) {
    ShowRefusal(owner, context, kPrinterBusyText, MB_ICONINFORMATION);
    return FALSE;
  }
  return TRUE;
}
