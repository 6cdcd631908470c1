// Model A's advanced page: the half-cut depth and the auto power-off that live in the printer, read
// through a small modal dialog whose worker thread asks the printer, and written back after a question.
#pragma once
#include <windows.h>

#include "driver/ui/ui_context.h"

#if defined(ORBELL_MODEL_A)

// One refresh's question to the printer, on the page's stack; the outs start at 0.
struct DEVICE_INFO_REQUEST {
  UI_CONTEXT* context;
  LPCWSTR printerName;
  INT32 halfCutDepth;
  INT32 autoPowerOff;
  INT32 result;  // a transfer result
};
static_assert(offsetof(DEVICE_INFO_REQUEST, halfCutDepth) == 16 && sizeof(DEVICE_INFO_REQUEST) == 32);

// The worker of one reading dialog, kept in the dialog's DWLP_USER and given to its thread.
struct DEVICE_INFO_WORKER {
  HWND owner;
  DEVICE_INFO_REQUEST* request;
  HANDLE thread;
  UINT32 threadId;
};
static_assert(offsetof(DEVICE_INFO_WORKER, thread) == 16 && sizeof(DEVICE_INFO_WORKER) == 32);

inline constexpr int kDeviceInfoDialog = 122;
// The command the worker posts when its reading is done, and with which the dialog ends.
inline constexpr WORD DEVICE_INFO_DONE = 20001;

INT_PTR CALLBACK DeviceInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
unsigned __stdcall ReadDeviceSettingsThread(void* worker);
BOOL SetAdvancedControls(HWND page, const ADVANCED_SETTINGS* settings);

#endif
