// Spooler wrappers of the runtime: a printer handle with a stable printer id and its level queries, and
// a job of such a printer. Each object holds one private record; an assignment between two of them is
// refused (the target stays as it is), so no two objects release the same record.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "optionui/runtime/portable_struct.h"

#define OU_PM_NO_STORED_ID 0xFFFFFFFFu  // the printer id could not be stored
#define OU_PM_NAME_CHARS 260
#define OU_PM_SERVER_ACCESS 0x20000u  // READ_CONTROL on the local print server

class OU_EXPORT_CLASS COUPM_Printer {
 public:
  // printerName NULL: the local print server. keyName NULL: no printer id (0).
  COUPM_Printer(LPCWSTR printerName, DWORD access, LPCWSTR keyName, DWORD defaultId);
  ~COUPM_Printer();
  COUPM_Printer(const COUPM_Printer&) = delete;
  COUPM_Printer& operator=(const COUPM_Printer& other);

  // The level's record, valid until the same level is asked for again or the object goes; NULL on
  // failure. size (may be NULL) receives its size in bytes.
  PPRINTER_INFO_1W GetPrinterInfo1(LPDWORD size);
  PPRINTER_INFO_2W GetPrinterInfo2(LPDWORD size);
  PPRINTER_INFO_3 GetPrinterInfo3(LPDWORD size);
  PPRINTER_INFO_4W GetPrinterInfo4(LPDWORD size);
  PPRINTER_INFO_5W GetPrinterInfo5(LPDWORD size);
  PPRINTER_INFO_6 GetPrinterInfo6(LPDWORD size);
  PPRINTER_INFO_7W GetPrinterInfo7(LPDWORD size);
  PPRINTER_INFO_8W GetPrinterInfo8(LPDWORD size);
  PPRINTER_INFO_9W GetPrinterInfo9(LPDWORD size);
  DWORD GetJobCount();
  // The printer's current name (refreshing the cached one), or NULL.
  LPCWSTR GetName();
  LPCWSTR GetCachedName();
  DWORD GetId();
  BOOL isValid();
  operator void*();

  struct Record;

 protected:
  LPBYTE GetPrinterW(DWORD level, LPDWORD size);

 private:
  Record* record_;
};

class OU_EXPORT_CLASS COUPM_PrintJob {
 public:
  COUPM_PrintJob(COUPM_Printer* printer, DWORD jobId);
  ~COUPM_PrintJob();
  COUPM_PrintJob(const COUPM_PrintJob&) = delete;
  COUPM_PrintJob& operator=(const COUPM_PrintJob& other);

  PJOB_INFO_1W GetJobInfo1(LPDWORD size);
  PJOB_INFO_2W GetJobInfo2(LPDWORD size);

  struct Record;

 protected:
  LPBYTE GetJobW(DWORD level, LPDWORD size);

 private:
  Record* record_;
};
