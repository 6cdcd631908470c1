// The printer-manager entry points: present for callers that look them up, not provided here.
#include "optionui/runtime/ou_session.h"

namespace {

DWORD_PTR NotSupported() {
  CouSetLastError(OU_ERR_PM_NOT_SUPPORTED);
  return 0;
}

}  // namespace

DLLEXPORT DWORD_PTR WINAPI RtouPMCloseEvent(LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMClosePrinterNotification(LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMCloseServerShutdownEvent(LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMFreeJobInfo(LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMFreePrinterInfo(LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetEventInfo(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetJobInfoW(LPVOID, LPVOID, DWORD, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetJobInfoA(LPVOID, LPVOID, DWORD, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterIdW(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterIdA(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterInfoW(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterInfoA(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterNameW(LPVOID, LPVOID, LPVOID, DWORD) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterNameA(LPVOID, LPVOID, LPVOID, DWORD) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMInitServerW(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMInitServerA(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenEventW(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenEventA(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenServerShutdownEventW(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenServerShutdownEventA(LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenSessionByAddrW(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenSessionByAddrA(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMSetPrinterNotificationCallbackW(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
DLLEXPORT DWORD_PTR WINAPI RtouPMSetPrinterNotificationCallbackA(LPVOID, LPVOID, LPVOID) { return NotSupported(); }
