#include "langmon/port_job_cleanup.h"

#include <windows.h>

#include "langmon/lower_port.h"
#include "langmon/preview_bitmaps.h"

namespace {

void CloseAndDelete(HANDLE* file, WCHAR* path) {
  if (*file && *file != INVALID_HANDLE_VALUE) CloseHandle(*file);
  *file = nullptr;
  if (path[0]) DeleteFileW(path);
  path[0] = 0;
}

}  // namespace

void CleanupPortJob(LM_PORT_RECORD* record) {
  CloseAndDelete(&record->JobDataFile, record->JobDataPath);
  CloseAndDelete(&record->UploadFile, record->UploadPath);
  CloseAndDelete(&record->ResultFile, record->ResultPath);
  if (record->SoftBuffer) GlobalFree(record->SoftBuffer);
  record->SoftBuffer = nullptr;
  record->SoftBufferCapacity = 0;
  record->SoftMode = 0;
  if (!record->LowerJobClosed && record->Streaming) LowerEndDocPort(record);
  record->LowerJobClosed = 1;
  CloseAndDelete(&record->PageIndexFile, record->PageIndexPath);
  EndPreviewPages(record);
}
