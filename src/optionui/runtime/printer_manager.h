// The printer manager: keeps the local printers of chosen drivers, each with a printer id that survives
// restarts, tells registered watch clients about printer and job events through one callback, and
// answers the clients' request messages.
#pragma once
#include <windows.h>

#include "optionui/runtime/portable_struct.h"

// Watch events, filtered by each client's mask.
#define OU_PM_EVENT_PRINTER_ADDED 0x1u
#define OU_PM_EVENT_PRINTER_DELETED 0x2u
#define OU_PM_EVENT_PRINTER_RENAMED 0x4u  // always with OU_PM_EVENT_PRINTER_CHANGED
#define OU_PM_EVENT_PRINTER_CHANGED 0x8u
#define OU_PM_EVENT_JOB_ADDED 0x100u
#define OU_PM_EVENT_JOB_CHANGED 0x200u
#define OU_PM_EVENT_JOB_DELETED 0x400u
#define OU_PM_EVENT_WATCH_ENDING 0x1000000u

#define OU_PM_DEFAULT_SERVICE u"ZpsOuService"
#define OU_PM_ONE_WAIT_PRINTERS 62   // with the stop event and the server notifier: one system wait of 64
#define OU_PM_MAX_WAIT_HANDLES 4032  // the runtime's wait on more than 64 handles takes 64 x 63

// Request messages: a u32 type, then its fields.
#define OU_PM_MSG_GET_PRINTER_ID 1u     // any length from 4: a printer name from offset 4
#define OU_PM_MSG_REGISTER_CLIENT 2u    // 560 bytes
#define OU_PM_MSG_UNREGISTER_CLIENT 3u  // 1044 bytes
#define OU_PM_MSG_GET_PRINTER_NAME 4u   // 8 bytes
#define OU_PM_MSG_REGISTER_LENGTH 560u
#define OU_PM_MSG_UNREGISTER_LENGTH 1044u
#define OU_PM_MSG_NAME_LENGTH 8u
#define OU_PM_REPLY_ID_LENGTH 8u
#define OU_PM_REPLY_NAME_LENGTH 524u
#define OU_PM_CLIENT_FIRST_CHARS 16
#define OU_PM_CLIENT_SECOND_CHARS 260
#define OU_PM_MAX_CLIENT_REGISTRATIONS 64  // per first name, through request messages

typedef void(WINAPI* OU_PM_WATCH_CALLBACK)(LPCWSTR firstName, LPCWSTR secondName, DWORD printerId, DWORD jobId,
                                           DWORD events, LPVOID value);

class OU_EXPORT_CLASS COUPM_PrinterManager {
 public:
  // driverNames: the watched drivers separated by "|"; serviceName NULL: "ZpsOuService"; keyName:
  // the printer-data key of "PrinterID".
  COUPM_PrinterManager(LPCWSTR driverNames, LPCWSTR serviceName, LPCWSTR keyName);
  ~COUPM_PrinterManager();
  COUPM_PrinterManager(const COUPM_PrinterManager&) = delete;
  COUPM_PrinterManager& operator=(const COUPM_PrinterManager& other);  // refused

  BOOL RegisterWatchClient(LPCWSTR firstName, LPCWSTR secondName, DWORD mask);
  BOOL UnregisterWatchClient(LPCWSTR firstName, LPCWSTR secondName);
  BOOL StartWatching(OU_PM_WATCH_CALLBACK callback, LPVOID value);
  BOOL EndWatching();
  DWORD GetPrinterId(LPCWSTR printerName);
  BOOL GetPrinterName(DWORD printerId, LPWSTR buffer, DWORD chars);
  BOOL ProcessClientMsg(LPCVOID request, DWORD requestLength, LPVOID reply, DWORD replySize, LPDWORD replyLength);

  struct Record;

 private:
  Record* record_;
};

// Creates (TRUE) or deletes (FALSE) the manager's key under HKEY_LOCAL_MACHINE.
DLLEXPORT BOOL WINAPI CouPMSetupRegistry(BOOL create, LPCWSTR serviceName);
