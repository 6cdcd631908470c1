/*
 * Releases what a port job holds, in a fixed order: files, buffers, session, lower job, preview
 * pages and last the page index. Handles, pointers and paths are emptied as they go, so a repeated
 * call does not close or free them twice.
 */
#include "langmon/port_job_cleanup.h"

#include <windows.h>

#include "langmon/lower_port.h"
#include "langmon/monitor_session.h"
#include "langmon/preview_bitmaps.h"

namespace {

void CloseFile(HANDLE* file) {
  if (*file && *file != INVALID_HANDLE_VALUE) CloseHandle(*file);
  *file = nullptr;
}

void DeleteByPath(WCHAR* path) {
  if (path[0]) DeleteFileW(path);
  path[0] = 0;
}

void FreeGlobal(BYTE** block) {
  if (*block) GlobalFree(*block);
  *block = nullptr;
}

}  // namespace

void CleanupPortJob(LM_PORT_RECORD* record) {
  CloseFile(&record->JobDataFile);
  CloseFile(&record->UploadFile);
  CloseFile(&record->ResultFile);
  // Deleting comes after closing, since an open handle can keep Windows from removing the file.
  DeleteByPath(record->JobDataPath);
  DeleteByPath(record->UploadPath);
  DeleteByPath(record->ResultPath);
  record->PacketBytes = 0;
  record->CarryBytes = 0;
  FreeGlobal(&record->SoftBuffer);
  record->SoftBufferCapacity = 0;
  record->SoftMode = 0;
  FreeGlobal(&record->ReadBuffer);
  record->ReadBytes = 0;
  if (record->MonitorSession) CloseMonitorSession(record->MonitorSession);
  record->MonitorSession = nullptr;
  // Streaming is zero when the lower job never started, and then there is nothing to end.
  if (!record->LowerJobClosed && record->Streaming) LowerEndDocPort(record);
  record->LowerJobClosed = 1;
  EndPreviewPages(record);
  // The page index goes by its path only once its handle closed.
  HANDLE pageIndex = record->PageIndexFile;
  record->PageIndexFile = nullptr;
  // No handle counts as closed. If CloseHandle fails, the path is kept and the file stays.
  bool closed = !pageIndex || pageIndex == INVALID_HANDLE_VALUE || CloseHandle(pageIndex);
  if (closed) DeleteByPath(record->PageIndexPath);
}
