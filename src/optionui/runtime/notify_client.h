// The process-wide registry of notification clients: each would have a value, an event and a queue of
// entries. This library registers none; the registry answers for the handles it does not know.
#pragma once
#include <windows.h>

#include "optionui/runtime/portable_struct.h"

// A program that links the library reads the library's own copy of an exported data member (through
// its address table), never a copy of its own.
#if defined(__has_attribute)
#if __has_attribute(nodirect_extern_access)
#define OU_EXPORT_DATA __attribute__((nodirect_extern_access))
#endif
#endif
#ifndef OU_EXPORT_DATA
#define OU_EXPORT_DATA
#endif

class OU_EXPORT_CLASS COUPM_NotifyClient {
 public:
  COUPM_NotifyClient();
  ~COUPM_NotifyClient();
  COUPM_NotifyClient(const COUPM_NotifyClient&) = delete;
  COUPM_NotifyClient& operator=(const COUPM_NotifyClient& other);

  static BOOL Initialize();
  static void Destroy();
  // Always NULL with OU_ERR_PM_NOT_SUPPORTED (OU_ERR_CREATE when its event cannot be made): this
  // library registers no clients.
  static HANDLE Register(LPCWSTR name, DWORD value, BOOL flag);
  static BOOL Unregister(HANDLE client);
  static BOOL GetEventInfo(HANDLE client, LPDWORD value, LPDWORD high, LPDWORD extra);

  static COUPM_NotifyClient* sm_pThis OU_EXPORT_DATA;

  struct Record;

 private:
  Record* record_;
};
