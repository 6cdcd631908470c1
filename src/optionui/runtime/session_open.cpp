// Opening a session: to a server by name on this machine or another, or on behalf of a print job (to
// the machine the job came from).
#include <cstdlib>
#include <memory>

#include "common/scoped_handles.h"
#include "optionui/runtime/session_internal.h"

namespace ou::session {
namespace {

constexpr size_t kTextChars = 260;

bool Fits(LPCWSTR text, size_t chars) { return !text || static_cast<size_t>(lstrlenW(text)) < chars; }

bool ServerNameValid(LPCWSTR name) { return name && Fits(name, OU_SERVER_NAME_CHARS); }

// A job names its machine as "\\NAME"; the session keeps the bare name.
LPCWSTR BareMachineName(LPCWSTR name) {
  if (!name) return u"";
  while (*name == u'\\') ++name;
  return name;
}

void SetMachine(POU_SESSION_INFO s, LPCWSTR machine) {
  if (machine && machine[0] && !CouIsLocalMachineName(machine)) lstrcpynW(s->machineName, machine, kTextChars);
}

POU_SESSION_INFO Opened(POU_SESSION_INFO s) {
  if (!Connect(s)) {
    FreeSession(s);
    return nullptr;
  }
  AddSession(s);
  CouSetLastError(0);
  return s;
}

POU_SESSION_INFO Discard(POU_SESSION_INFO s, DWORD code) {
  FreeSession(s);
  CouSetLastError(code);
  return nullptr;
}

// Reads the job at level 1 into a block of its own, kept by the session.
bool ReadJob(POU_SESSION_INFO s, HANDLE printer) {
  DWORD needed = 0;
  if (GetJobW(printer, s->jobId, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    CouSetLastError(OU_ERR_GET_JOB);
    return false;
  }
  s->job = static_cast<PJOB_INFO_1W>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, needed));
  if (!s->job) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return false;
  }
  if (GetJobW(printer, s->jobId, 1, reinterpret_cast<LPBYTE>(s->job), needed, &needed)) return true;
  CouSetLastError(OU_ERR_GET_JOB);
  return false;
}

POU_SESSION_INFO OpenForJob(LPCWSTR serverName, DWORD flags, LPCWSTR printerName, DWORD jobId) {
  if (!ServerNameValid(serverName)) {
    CouSetLastError(OU_ERR_PARAM1);
    return nullptr;
  }
  POU_SESSION_INFO s = NewSession(serverName, flags);
  if (!s) return nullptr;
  if (!printerName || !Fits(printerName, kTextChars)) return Discard(s, OU_ERR_PARAM3);
  lstrcpynW(s->printerName, printerName, kTextChars);
  s->jobId = jobId;
  bool ok = false;
  {
    ScopedPrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterHandle(s->printerName, &defaults, printer)) return Discard(s, OU_ERR_OPEN_PRINTER);
    ok = ReadJob(s, printer.get());
    if (ok) {
      if (s->job->pUserName) lstrcpynW(s->userName, s->job->pUserName, kTextChars);
      SetMachine(s, BareMachineName(s->job->pMachineName));
      ok = Connect(s);
    }
  }
  if (!ok) {
    FreeSession(s);
    return nullptr;
  }
  AddSession(s);
  CouSetLastError(0);
  return s;
}

POU_SESSION_INFO OpenByAddr(LPCWSTR serverName, DWORD flags, LPCWSTR machineName, LPCWSTR userName) {
  if (!ServerNameValid(serverName)) {
    CouSetLastError(OU_ERR_PARAM1);
    return nullptr;
  }
  // Names that do not fit their fields are refused rather than cut into other names.
  if (!Fits(machineName, kTextChars)) {
    CouSetLastError(OU_ERR_PARAM3);
    return nullptr;
  }
  if (!Fits(userName, kTextChars)) {
    CouSetLastError(OU_ERR_PARAM4);
    return nullptr;
  }
  POU_SESSION_INFO s = NewSession(serverName, flags);
  if (!s) return nullptr;
  if (userName) lstrcpynW(s->userName, userName, kTextChars);
  SetMachine(s, machineName);
  return Opened(s);
}

// CouA2W copies, NULL for a NULL text (an empty copy), released with free().
struct Wide {
  std::unique_ptr<WCHAR, decltype(&std::free)> text{nullptr, &std::free};
  bool ok = true;
  explicit Wide(LPCSTR ansi) : text(CouA2W(ansi ? ansi : ""), &std::free), ok(text != nullptr) {}
  LPCWSTR get() const { return text.get(); }
};

}  // namespace
}  // namespace ou::session

DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionByAddrW(LPCWSTR serverName, DWORD flags, LPCWSTR machineName,
                                                         LPCWSTR userName) {
  if (!ou::session::Enter()) return nullptr;
  return ou::session::OpenByAddr(serverName, flags, machineName, userName);
}

DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionW(LPCWSTR serverName, DWORD flags, LPCWSTR printerName, DWORD jobId) {
  if (!ou::session::Enter()) return nullptr;
  return ou::session::OpenForJob(serverName, flags, printerName, jobId);
}

DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionByAddrA(LPCSTR serverName, DWORD flags, LPCSTR machineName,
                                                         LPCSTR userName) {
  if (!ou::session::Enter()) return nullptr;
  ou::session::Wide server(serverName), machine(machineName), user(userName);
  if (!server.ok || !machine.ok || !user.ok) return nullptr;
  return RtouOpenSessionByAddrW(server.get(), flags, machine.get(), user.get());
}

DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionA(LPCSTR serverName, DWORD flags, LPCSTR printerName, DWORD jobId) {
  if (!ou::session::Enter()) return nullptr;
  ou::session::Wide server(serverName), printer(printerName);
  if (!server.ok || !printer.ok) return nullptr;
  return RtouOpenSessionW(server.get(), flags, printer.get(), jobId);
}
