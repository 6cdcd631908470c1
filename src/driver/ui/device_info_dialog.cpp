// The dialog shown while the printer is asked for its advanced settings: its worker thread runs the
// reading and posts DEVICE_INFO_DONE, on which the dialog ends. A worker that cannot start ends the
// dialog at once with the transfer failure, so the page never waits on nothing.
#include <process.h>

#include <new>

#include "driver/ui/advanced_page.h"
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)

namespace {

// Each value is kept as soon as its read succeeds, as the transfer stores it.
DWORD ReadRequest(DEVICE_INFO_REQUEST* request) {
  ADVANCED_SETTINGS read{request->halfCutDepth, request->autoPowerOff};
  const DWORD result = ReadAdvancedSettings(request->context, request->printerName, &read);
  request->halfCutDepth = read.halfCutDepth;
  request->autoPowerOff = read.autoPowerOff;
  return result;
}

BOOL OnInitDialog(HWND dialog, DEVICE_INFO_REQUEST* request) {
  // Without a request there is nothing to read and nobody to end the dialog.
  if (!request) {
    EndDialog(dialog, TRANSFER_BAD_ARGUMENT);
    return FALSE;
  }
  auto* worker = new (std::nothrow) DEVICE_INFO_WORKER{dialog, request, nullptr, 0};
  if (worker) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(worker));
    unsigned id = 0;
    worker->thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ReadDeviceSettingsThread, worker, 0, &id));
    worker->threadId = id;
    if (worker->thread) return TRUE;
  }
  request->result = static_cast<INT32>(TRANSFER_FAILED);
  EndDialog(dialog, TRANSFER_FAILED);
  return TRUE;
}

// Bound of the wait for a worker still reading when its dialog goes: longer than the transfer's own
// time-outs, so only a worker that hangs outlives it.
constexpr DWORD kWorkerEndMs = 60000;

void OnDestroy(HWND dialog) {
  auto* worker = reinterpret_cast<DEVICE_INFO_WORKER*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (!worker) return;
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  if (worker->threadId == 0 || !worker->thread) {
    delete worker;
    return;
  }
  // A worker that has posted is ending already. One whose dialog was ended by something else still
  // writes into the page's request: it is let finish first, and a worker that never does keeps its
  // record.
  const bool ended = WaitForSingleObject(worker->thread, kWorkerEndMs) == WAIT_OBJECT_0;
  CloseHandle(worker->thread);
  if (ended) delete worker;
}

}  // namespace

unsigned __stdcall ReadDeviceSettingsThread(void* parameter) {
  auto* worker = static_cast<DEVICE_INFO_WORKER*>(parameter);
  if (!worker || !worker->request) return 0;
  DEVICE_INFO_REQUEST* request = worker->request;
  const HWND owner = worker->owner;
  request->result = static_cast<INT32>(ReadRequest(request));
  PostMessageW(owner, WM_COMMAND, DEVICE_INFO_DONE, 0);
  return 0;
}

INT_PTR CALLBACK DeviceInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog, reinterpret_cast<DEVICE_INFO_REQUEST*>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) != DEVICE_INFO_DONE) return FALSE;
      EndDialog(dialog, DEVICE_INFO_DONE);
      return TRUE;
    case WM_DESTROY:
      OnDestroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

#endif
