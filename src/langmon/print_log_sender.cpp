/*
 * Hands finished jobs to the sender library on a separate thread, with the thread's message queue
 * as the link. SetUpPrintLog loads the library and starts the thread; BuildModelText resets the
 * per-job fields; BuildPrintLogRecord fills a global block and posts it; PrintLogThread sends and
 * frees it. A successful post passes ownership of the block to the thread. The thread holds a use
 * of the port record from before its creation until its last step, and the library must stay
 * loaded until the thread has ended.
 */
#include "langmon/print_log_sender.h"

#include <cstring>

#include "driver/common/memory_helpers.h"
#include "driver/common/print_log.h"
#include "driver/common/printer_info.h"
#include "driver/common/string_helpers.h"
#include "langmon/lm_model.h"
#include "langmon/lm_text.h"
#include "langmon/monitor_globals.h"
#include "langmon/os_classify.h"
#include "langmon/port_guard.h"

namespace {

constexpr int kPrintLogMinOsCode = 205;
constexpr DWORD kAppPreviewFlag = 1;

// The handles are overwritten, not closed, so the area must hold no running thread or loaded
// library when this is called.
void ClearPrintLogArea(LM_PORT_RECORD* port) {
  port->LogLibrary = nullptr;
  port->LogThread = nullptr;
  port->LogThreadId = 0;
  port->PrintLogSetUp = 0;
  port->SendPrintLogFn = nullptr;
  std::memset(port->ModelText, 0, sizeof port->ModelText);
  std::memset(port->OsText, 0, sizeof port->OsText);
  std::memset(port->UuidText, 0, sizeof port->UuidText);
  port->PrintLogOn = 0;
  port->RecordSent = 0;
  port->JobStartTime = SYSTEMTIME{};
}

// The sender library from the system folder, by its full path.
HMODULE LoadSender() {
  WCHAR path[MAX_PATH];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  // The length n leaves out the terminator, and the backslash and the 13-character name must still
  // fit with one. n = 245 gives 259 and passes, 246 gives 260 and is refused. When the buffer is
  // too small, n is the size needed, which fails the same test.
  if (n == 0 || n + 1 + lstrlenW(kPrintLogLibraryName) >= MAX_PATH) return nullptr;
  path[n] = u'\\';
  lstrcpyW(path + n + 1, kPrintLogLibraryName);
  return LoadLibraryW(path);
}

bool ReadOsText(LM_PORT_RECORD* port, FARPROC getBuild) {
  WCHAR build[kLmOsTextChars] = {0};
  if (!reinterpret_cast<PFN_CU_GetOSBuildNo>(getBuild)(build, kLmOsTextChars)) return false;
  build[kLmOsTextChars - 1] = 0;  // the outside text need not end inside its buffer
  FormatStringW(port->OsText, kLmOsTextChars, u"ARM64Win %s", build);
  return true;
}

// The log thread is started with its queue made, so no record posted after the set-up is lost.
struct LogThreadStart {
  LM_PORT_RECORD* port;
  HANDLE ready;
};

DWORD WINAPI LogThreadEntry(LPVOID arg) {
  auto* start = static_cast<LogThreadStart*>(arg);
  // Copied out before the event is set, because the structure lives on the stack of
  // StartLogThread, which may return right after the signal.
  LM_PORT_RECORD* port = start->port;
  MSG msg;
  // Peeking makes the system create this thread's message queue; PostThreadMessageW fails for a
  // thread that has none.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  SetEvent(start->ready);  // `start` is gone from here on
  return PrintLogThread(port);
}

bool StartLogThread(LM_PORT_RECORD* port) {
  HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!ready) return false;
  // The starter takes the use on the thread's behalf, so the port record cannot go away between
  // CreateThread and the thread's first step. PrintLogThread gives it back; if no thread comes
  // into being, the starter does so itself.
  if (!EnterPortUse(port)) {
    CloseHandle(ready);
    return false;
  }
  LogThreadStart start{port, ready};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, LogThreadEntry, &start, 0, &id);
  if (!thread) {
    LeavePortUse(port);
    CloseHandle(ready);
    return false;
  }
  // Waiting on the thread handle too keeps this from hanging if the thread ends without
  // signalling. The event is closed after the wait, since the thread still needs it until then.
  HANDLE waits[2] = {ready, thread};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);  // the thread's first two calls, or its end
  CloseHandle(ready);
  port->LogThread = thread;
  port->LogThreadId = id;
  return true;
}

void FreeQueuedRecords() {
  MSG msg;
  // Takes out just the record messages; their blocks already belong to this thread and would leak
  // with the queue.
  while (PeekMessageW(&msg, nullptr, kPrintLogMessage, kPrintLogMessage, PM_REMOVE))
    if (msg.wParam) GlobalFree(reinterpret_cast<HGLOBAL>(msg.wParam));
}

// Bounded on both sides, so the source need not be terminated. A full 32-character source copied
// into 32 characters keeps 31 and the terminator.
void CopyText(WCHAR* to, size_t toChars, const WCHAR* from, size_t fromChars) {
  size_t n = 0;
  while (n < fromChars && n + 1 < toChars && from[n]) ++n;
  std::memcpy(to, from, n * sizeof(WCHAR));
  to[n] = 0;
}

}  // namespace

bool SetUpPrintLog(LM_PORT_RECORD* port) {
  ClearPrintLogArea(port);
  if (ClassifyOsVersion() < kPrintLogMinOsCode) return false;
  port->LogLibrary = LoadSender();
  if (!port->LogLibrary) return false;
  // A failure from here on leaves the library in LogLibrary for ShutDownPrintLog to release.
  // PrintLogSetUp stays 0, so PrintLogReady keeps records from being built.
  port->SendPrintLogFn = GetProcAddress(port->LogLibrary, "CU_SendPrintLog");
  FARPROC getBuild = GetProcAddress(port->LogLibrary, "CU_GetOSBuildNo");
  if (!port->SendPrintLogFn || !getBuild) return false;
  if (!ReadOsText(port, getBuild)) return false;
  if (!ReadPrintLogUuid(port->UuidText)) return false;
  StartLogThread(port);  // without a thread the records are dropped at their post
  port->PrintLogSetUp = 1;
  return true;
}

void StopPrintLog(LM_PORT_RECORD* port) {
  // WM_QUIT makes GetMessageW return 0, which ends the thread's loop. Records still queued at that
  // point are freed unsent.
  if (port->LogThreadId) PostThreadMessageW(port->LogThreadId, WM_QUIT, 0, 0);
}

void ShutDownPrintLog(LM_PORT_RECORD* port) {
  if (port->LogThread) {
    StopPrintLog(port);
    // A thread still inside the sender keeps the library: the port's teardown releases both.
    if (WaitForSingleObject(port->LogThread, kPrintLogStopWaitMs) != WAIT_OBJECT_0) return;
    // Clearing the handle and the id lets a second call skip the wait, and the null LogLibrary
    // below lets it skip the unload.
    CloseHandle(port->LogThread);
    port->LogThread = nullptr;
    port->LogThreadId = 0;
  }
  if (port->LogLibrary) FreeLibrary(port->LogLibrary);
  port->LogLibrary = nullptr;
}

bool PrintLogReady(LM_PORT_RECORD* port) { return port->PrintLogSetUp && port->ModelText[0]; }

// The per-job fields are cleared before the early return, so they are reset for a job even when
// the model text is already known. The text itself is built once and then kept.
void BuildModelText(LM_PORT_RECORD* port) {
  port->PrintLogOn = 0;
  port->RecordSent = 0;
  std::memset(port->LogName, 0, sizeof port->LogName);
  std::memset(port->LogSubName, 0, sizeof port->LogSubName);
  std::memset(port->LogBlock, 0, sizeof port->LogBlock);
  port->JobStartTime = SYSTEMTIME{};
  port->LabelLengthMm = 0;
  port->LabelCounter = 0;
  if (port->ModelText[0] || !port->Printer) return;
  PRINTER_INFO_2W* info = AllocPrinterInfo2(port->Printer);
  if (!info) return;
  LPCWSTR suffix = u"";
  if (StartsWithNoCase(port->PortName, u"BT") || StartsWithNoCase(port->PortName, u"BLE"))
    suffix = u"-B";
  else if (!StartsWithNoCase(port->PortName, u"USB"))
    suffix = u"-N";
  if (info->pDriverName && info->pDriverName[0]) {
    // lstrcpynW counts the terminator in its limit. With "-N" the driver name gets at most
    // kLmModelTextChars - 3 characters, which leaves two for the suffix and one for the zero.
    int room = kLmModelTextChars - lstrlenW(suffix);  // the suffix is kept whole
    lstrcpynW(port->ModelText, info->pDriverName, room);
    lstrcatW(port->ModelText, suffix);
  }
  FreeAllocated(info);
}

void FillPrintLogRecord(LM_PORT_RECORD* port, PRINT_LOG_RECORD* record) {
  // Clearing the whole record first zeroes the reserved bytes and the tails behind short texts, so
  // no old heap content reaches the sender.
  std::memset(record, 0, sizeof *record);
  CopyText(record->name, 32, port->LogName, 32);
  CopyText(record->subName, 16, port->LogSubName, 16);
  if constexpr (kModelA) {
    std::memcpy(record->extra.ext.tag, "ext1", 4);
    record->extra.ext.winder = port->WinderMode == 2 ? 1 : 0;
  } else {
    for (WCHAR* field : record->extra.newLabel) lstrcpyW(field, u"New Label");
  }
  CopyText(record->model, 32, port->ModelText, kLmModelTextChars);
  record->media = MediaValue(port);
  record->startTime = port->JobStartTime;
  record->labels = LogLabelCount(port);
  record->labelLengthMm = port->LabelLengthMm;
  CopyText(record->os, 32, port->OsText, kLmOsTextChars);
  WCHAR uuid[kLmUuidTextBytes / 2];
  // UuidText is a byte array, so its content goes through a WCHAR array before it is handled as
  // text.
  std::memcpy(uuid, port->UuidText, sizeof uuid);
  CopyText(record->uuid, 40, uuid, 40);
  std::memcpy(record->block, port->LogBlock, sizeof record->block);
}

bool BuildPrintLogRecord(LM_PORT_RECORD* port) {
  bool wanted = PrintLogReady(port) && port->HeaderParsed && !port->LastError && !port->ErrorMessageId &&
                !port->UserCancelled && !(port->EscapeFlags & kAppPreviewFlag) && port->PrintLogOn &&
                !port->RecordSent;
  // Having nothing to send counts as success; false is left for a failed allocation or post.
  if (!wanted) return true;
  auto* record = static_cast<PRINT_LOG_RECORD*>(GlobalAlloc(GPTR, sizeof(PRINT_LOG_RECORD)));
  if (!record) return false;
  FillPrintLogRecord(port, record);
  BOOL posted = PostThreadMessageW(port->LogThreadId, kPrintLogMessage, reinterpret_cast<WPARAM>(record), 0);
  if (!posted) GlobalFree(record);
  // Marked even when the post failed, so a later call for the same job does not try again.
  // BuildModelText clears the mark. A failed allocation returns earlier and leaves it unset.
  port->RecordSent = 1;
  return posted != FALSE;
}

DWORD WINAPI PrintLogThread(LPVOID arg) {
  auto* port = static_cast<LM_PORT_RECORD*>(arg);
  auto send = reinterpret_cast<PFN_CU_SendPrintLog>(port->SendPrintLogFn);
  LANGID language = LmVersionLanguage();
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
  // The test ends the loop on 0 for WM_QUIT and also on -1 for an error.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message != kPrintLogMessage || !msg.wParam) continue;
    auto* record = reinterpret_cast<PRINT_LOG_RECORD*>(msg.wParam);
    // On a closing port the remaining records are freed without being sent, which shortens the
    // wait for the thread.
    if (send && !IsPortClosing(port)) send(language, record);
    GlobalFree(record);
  }
  FreeQueuedRecords();
  // Must come last: the port record may be gone afterwards, so nothing below may use it.
  LeavePortUse(port);  // may tear the record down
  return 0;
}

bool ReadPrintLogUuid(BYTE* buffer) {
  WCHAR text[kLmUuidTextBytes / 2];
  // Cleared first, so a failed read leaves an empty text and not an old one.
  std::memset(buffer, 0, kLmUuidTextBytes);
  if (!ReadInstallationId(text, kLmUuidTextBytes / 2)) return false;
  std::memcpy(buffer, text, sizeof text);
  return true;
}
