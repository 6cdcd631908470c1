// Printer-change notifications of one printer (or of the local print server) turned into portable items
// and into an event record with pointers into its own tail.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstddef>

#include "optionui/runtime/portable_struct.h"
#include "optionui/runtime/printer_object.h"

// Portable items of a change.
#define OU_PM_ITEM_CHANGE_FLAGS 0x80000001u
#define OU_PM_ITEM_JOB_ID 0x80000002u
#define OU_PM_ITEM_PRINTER_FIELD 0x10000000u  // + PRINTER_NOTIFY_FIELD_*
#define OU_PM_ITEM_JOB_FIELD 0x20000000u      // + JOB_NOTIFY_FIELD_*

#define OU_PM_PRINTER_CHANGES 0xFF06u  // settings, deletion, every job change
#define OU_PM_SERVER_CHANGES 0x5u      // printers added and deleted

// The event record built from a change's items: this fixed part, then the texts and byte blocks it
// points to. Fields without an item are zero.
typedef struct OU_PM_PRINTER_NOTIFY_tag {
  BYTE reserved0[8];
  DWORD changeFlags;
  DWORD jobId;
  LPWSTR pMachineName;
  LPWSTR pPrinterName;
  LPWSTR pUserName;
  LPWSTR pNotifyName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPWSTR pDocument;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDatatype;
  DWORD attributes;
  DWORD defaultPriority;
  DWORD priority;
  DWORD position;
  DWORD startTime;
  DWORD untilTime;
  DWORD time;
  DWORD reserved1;
  LPSYSTEMTIME pSubmitted;
  DWORD totalPages;
  DWORD pagesPrinted;
  DWORD totalBytes;
  DWORD bytesPrinted;
  DWORD printerStatus;
  DWORD jobStatus;
  LPWSTR pJobStatusText;
  DWORD jobCount;
  DWORD averagePPM;
  LPWSTR pObjectGuid;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  LPDEVMODEW pDevMode;
} OU_PM_PRINTER_NOTIFY, *POU_PM_PRINTER_NOTIFY;

static_assert(sizeof(OU_PM_PRINTER_NOTIFY) == 232);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, changeFlags) == 8 && offsetof(OU_PM_PRINTER_NOTIFY, jobId) == 12);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, pMachineName) == 16 && offsetof(OU_PM_PRINTER_NOTIFY, pDatatype) == 120);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, attributes) == 128 && offsetof(OU_PM_PRINTER_NOTIFY, time) == 152);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, pSubmitted) == 160 && offsetof(OU_PM_PRINTER_NOTIFY, bytesPrinted) == 180);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, printerStatus) == 184 && offsetof(OU_PM_PRINTER_NOTIFY, jobStatus) == 188);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, pJobStatusText) == 192 && offsetof(OU_PM_PRINTER_NOTIFY, jobCount) == 200);
static_assert(offsetof(OU_PM_PRINTER_NOTIFY, pObjectGuid) == 208 && offsetof(OU_PM_PRINTER_NOTIFY, pDevMode) == 224);

class OU_EXPORT_CLASS COUPM_PrinterNotifier {
 public:
  // printerName NULL: the local print server, for printers added and deleted.
  explicit COUPM_PrinterNotifier(LPCWSTR printerName);
  ~COUPM_PrinterNotifier();
  COUPM_PrinterNotifier(const COUPM_PrinterNotifier&) = delete;
  COUPM_PrinterNotifier& operator=(const COUPM_PrinterNotifier& other);

  // The next change as items in `items`; FALSE when there is none or it cannot be fetched.
  BOOL NextEvent(COU_PortableStruct& items);
  static POU_PM_PRINTER_NOTIFY BuildEventStruct(const COU_PortableStruct& items);
  static void FreeEventStruct(const COU_PortableStruct& items, POU_PM_PRINTER_NOTIFY record);
  BOOL isValid();
  // The change-notification handle, to wait on.
  operator void*();

  struct Record;

 protected:
  // The info block (may be NULL) is the caller's to release with FreePrinterNotifyInfo.
  BOOL GetNextEventInfo(LPDWORD changeFlags, PPRINTER_NOTIFY_INFO* info);
  static BOOL CrackPrinterNotifyInfoData(const PRINTER_NOTIFY_INFO_DATA* entry, COU_PortableStruct& items);

 private:
  Record* record_;
};
