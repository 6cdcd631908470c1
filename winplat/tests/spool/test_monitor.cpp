// A print monitor for the spooler service tests (testmon.dll in the machine's System32). Each monitor
// record reads its behaviour from its own key through the spooler's registry calls:
//   Log         where each call is recorded, one line each ("WritePort 100 40 Guest", ...)
//   Output      where the bytes it takes are appended
//   Ports       REG_MULTI_SZ: the ports EnumPorts lists (AddPort adds "TST9<n>", DeletePort removes)
//   Role        "language": a language monitor stacked over the port's monitor (OpenPortEx only)
//   MaxWrite    DWORD: the most one WritePort takes (0: all)
//   ZeroWrites  DWORD: how many WritePort calls of each job take nothing before it takes data
//   WriteDelay  DWORD: milliseconds each WritePort waits first
//   FailWrite   DWORD: a Windows error every WritePort fails with
//   JobStatus   DWORD: JOB_STATUS_* bits the first WritePort of a job reports with SetJobW level 1
//   TableSize   DWORD: the cbSize its table reports (every member stays filled in)
// A language record ends each job with SetJobW(JOB_CONTROL_LAST_PAGE_EJECTED), as a language monitor
// tells the spooler that the printer has finished.
#include <windows.h>
#include <winspool.h>
#include <winsplp.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// The state behind one monitor handle. The spooler is given a pointer to the table inside it, so
// the object must stay at its address until it is shut down.
struct Monitor {
  MONITOR2 table{};
  HKEYMONITOR root = nullptr;
  PMONITORREG reg = nullptr;
  HANDLE spooler = nullptr;
  std::mutex lock;  // guards the log file and the port list
};

// What a port handle points to. When lower is set, the port belongs to a language monitor and its
// calls are passed on through lower_calls; when it is null, this monitor takes the data itself.
// The fields from printer on describe the current job and are set anew by start_doc_port.
struct Port {
  Monitor* monitor = nullptr;
  std::u16string name;
  HANDLE lower = nullptr;
  MONITOR2 lower_calls{};
  std::u16string printer;
  DWORD job = 0;
  DWORD zeros_left = 0;
  bool status_sent = false;
};

struct Xcv {
  Monitor* monitor = nullptr;
  ACCESS_MASK granted = 0;
};

// Reads a string from the monitor's own key. A value that is missing or too long for the buffer
// gives an empty string, which callers treat as not set.
std::u16string text_value(Monitor* m, const char16_t* name) {
  WCHAR buf[1024] = {};
  // One character is held back from the size, so the zeroed buffer stays terminated even when the
  // stored value is not.
  DWORD type = 0, size = sizeof(buf) - sizeof(WCHAR);
  if (m->reg->fpQueryValue(m->root, name, &type, reinterpret_cast<PBYTE>(buf), &size, m->spooler) != ERROR_SUCCESS)
    return {};
  // The stored size usually counts the terminator, so going through c_str() cuts the text at the
  // first null: "language" arrives as 9 characters and leaves as 8.
  return std::u16string(buf, size / sizeof(WCHAR)).c_str();
}

// A missing value reads as 0, which each setting here takes as switched off. Nothing is cached, so
// a test can change a setting while the service runs.
DWORD dword_value(Monitor* m, const char16_t* name) {
  DWORD v = 0, type = 0, size = sizeof v;
  if (m->reg->fpQueryValue(m->root, name, &type, reinterpret_cast<PBYTE>(&v), &size, m->spooler) != ERROR_SUCCESS)
    return 0;
  return v;
}

std::vector<std::u16string> port_list(Monitor* m) {
  std::vector<WCHAR> buf(4096);
  DWORD type = 0, size = DWORD(buf.size() * sizeof(WCHAR));
  std::vector<std::u16string> out;
  if (m->reg->fpQueryValue(m->root, u"Ports", &type, reinterpret_cast<PBYTE>(buf.data()), &size, m->spooler))
    return out;
  // Each step skips a name and its null, so after "TST001" the next name starts 7 characters on.
  // The walk ends at the empty string that closes the list or at the end of the data.
  for (const WCHAR* p = buf.data(); p < buf.data() + size / sizeof(WCHAR) && *p; p += out.back().size() + 1)
    out.emplace_back(p);
  return out;
}

// Replaces the whole list. add_port and delete_port hold the monitor's lock from reading the list
// until this has returned, so that no change is lost between the two.
void set_port_list(Monitor* m, const std::vector<std::u16string>& ports) {
  std::u16string multi;
  // The null is added as a character because appending the name alone would leave it out. One more
  // null after the last name ends the list.
  for (const auto& p : ports) multi += p + u'\0';
  multi += u'\0';
  m->reg->fpSetValue(m->root, u"Ports", REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                     DWORD(multi.size() * sizeof(WCHAR)), m->spooler);
}

// Opens and closes the file for each piece of data, so nothing stays buffered and tests can read
// or remove the file between calls. With no path configured the data is dropped without an error.
void append(Monitor* m, const char16_t* value, const void* data, DWORD size) {
  std::u16string path = text_value(m, value);
  if (path.empty()) return;
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, data, size, &written, nullptr);
  CloseHandle(f);
}

std::u16string number(DWORD n) {
  std::u16string s;
  // The digits are put in front from the lowest up: 407 grows as "7", "07", "407". Testing at the
  // end of the loop makes 0 come out as "0".
  do s.insert(s.begin(), char16_t(u'0' + n % 10));
  while (n /= 10);
  return s;
}

// The account the calling thread runs as at that moment, which is how the log shows whether the
// spooler calls a port as the job's submitter.
std::u16string caller() {
  WCHAR user[64] = {};
  DWORD size = 64;
  return GetUserNameW(user, &size) ? std::u16string(user) : u"?";
}

// Takes the monitor's lock itself, and the mutex is not recursive, so a caller must log before it
// locks.
void log(Monitor* m, const std::u16string& line) {
  std::lock_guard guard(m->lock);
  std::u16string text = line + u"\n";
  char utf8[2048];
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8, sizeof utf8, nullptr, nullptr);
  // The conversion returns 0 when the line does not fit in the buffer, in which case nothing of it
  // is written.
  append(m, u"Log", utf8, DWORD(n > 0 ? n : 0));
}

Port* port_of(HANDLE h) { return static_cast<Port*>(h); }
bool is_language(Monitor* m) { return text_value(m, u"Role") == u"language"; }

BOOL WINAPI enum_ports(HANDLE hMonitor, LPWSTR, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
  auto* m = static_cast<Monitor*>(hMonitor);
  auto ports = port_list(m);
  size_t record = Level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
  size_t needed = ports.size() * record;
  // Each name needs its characters and a null. Level 2 adds the text "Test port" twice at 20 bytes
  // each, so "TST001" needs 14 + 40 = 54 bytes besides its record.
  for (const auto& p : ports) needed += (p.size() + 1) * sizeof(WCHAR) + (Level == 2 ? 2 * sizeof(u"Test port") : 0);
  *pcbNeeded = DWORD(needed);
  *pcReturned = 0;
  // The needed size is already stored by now, so the caller can allocate that much and ask again.
  if (cbBuf < needed || !pPorts) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The records fill the start of the buffer and the strings are packed behind them. put copies
  // one string there, moves the position on and returns the address for the record to point to.
  auto* strings = reinterpret_cast<WCHAR*>(pPorts + ports.size() * record);
  auto put = [&](const std::u16string& s) {
    WCHAR* at = strings;
    s.copy(at, s.size());
    at[s.size()] = 0;
    strings += s.size() + 1;
    return at;
  };
  for (size_t i = 0; i < ports.size(); ++i) {
    if (Level == 1) {
      reinterpret_cast<PORT_INFO_1W*>(pPorts)[i].pName = put(ports[i]);
      continue;
    }
    auto& r = reinterpret_cast<PORT_INFO_2W*>(pPorts)[i];
    r.pPortName = put(ports[i]);
    r.pMonitorName = put(u"Test port");
    r.pDescription = put(u"Test port");
    r.fPortType = PORT_TYPE_WRITE | PORT_TYPE_READ;
    r.Reserved = 0;
  }
  *pcReturned = DWORD(ports.size());
  return TRUE;
}

// Any name is accepted without checking it against the port list. The new Port belongs to the
// handle and is freed by close_port.
BOOL WINAPI open_port(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
  auto* m = static_cast<Monitor*>(hMonitor);
  log(m, u"OpenPort " + std::u16string(pName));
  auto* p = new Port;
  p->monitor = m;
  p->name = pName;
  *pHandle = p;
  return TRUE;
}

BOOL WINAPI open_port_ex(HANDLE hMonitor, HANDLE hMonitorPort, LPWSTR pPortName, LPWSTR pPrinterName, PHANDLE pHandle,
                         MONITOR2* pMonitor2) {
  auto* m = static_cast<Monitor*>(hMonitor);
  log(m, u"OpenPortEx " + std::u16string(pPortName) + u" " + pPrinterName);
  // Held by a unique_ptr until the port below has opened, so a failure there frees it. Only then
  // is it released to the handle.
  auto p = std::make_unique<Port>();
  p->monitor = m;
  p->name = pPortName;
  // The table is copied, so the port does not depend on the caller's structure after this call.
  p->lower_calls = *pMonitor2;
  if (!p->lower_calls.pfnOpenPort(hMonitorPort, pPortName, &p->lower)) return FALSE;
  *pHandle = p.release();
  return TRUE;
}

BOOL WINAPI start_doc_port(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  Port* p = port_of(hPort);
  auto* doc = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
  log(p->monitor, u"StartDocPort " + std::u16string(pPrinterName) + u" " + number(JobId) + u" " + number(Level) +
                      u" " + (doc && doc->pDocName ? doc->pDocName : u"-") + u" " + caller());
  p->printer = pPrinterName;
  p->job = JobId;
  // Reloaded for each job, so every job meets the same number of empty writes whatever the one
  // before it used up.
  p->zeros_left = dword_value(p->monitor, u"ZeroWrites");
  p->status_sent = false;
  return p->lower ? p->lower_calls.pfnStartDocPort(p->lower, pPrinterName, JobId, Level, pDocInfo) : TRUE;
}

// What a monitor tells the spooler about its job (paper out, offline, ...).
void report_job_status(Port* p, DWORD status) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(p->printer.data(), &printer, nullptr)) return;
  // Only the id and the status are filled in; the other members stay null or zero.
  JOB_INFO_1W info{};
  info.JobId = p->job;
  info.Status = status;
  SetJobW(printer, p->job, 1, reinterpret_cast<LPBYTE>(&info), 0);
  ClosePrinter(printer);
}

BOOL WINAPI write_port(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  Port* p = port_of(hPort);
  Monitor* m = p->monitor;
  // Sent with the first write of a job only; start_doc_port clears the flag for the next one.
  if (DWORD status = dword_value(m, u"JobStatus"); status && !p->status_sent) {
    report_job_status(p, status);
    p->status_sent = true;
  }
  // The wait comes before any outcome is decided, so failing and empty writes are slowed down as
  // well.
  if (DWORD delay = dword_value(m, u"WriteDelay")) Sleep(delay);
  *pcbWritten = 0;
  if (DWORD error = dword_value(m, u"FailWrite")) {
    log(m, u"WritePort " + number(cbBuf) + u" failed " + caller());
    SetLastError(error);
    return FALSE;
  }
  // A language record passes on the whole buffer and reports what the port below took. ZeroWrites
  // and MaxWrite in its own key are not consulted here.
  if (p->lower) {
    BOOL ok = p->lower_calls.pfnWritePort(p->lower, pBuffer, cbBuf, pcbWritten);
    log(m, u"WritePort " + number(cbBuf) + u" " + number(*pcbWritten) + u" " + caller());
    return ok;
  }
  // With MaxWrite 7 an offer of 20 is taken as 7, and the 13 left over are for the spooler to
  // offer again. An empty write still returns TRUE with 0 bytes written, which makes it different
  // from a failure.
  DWORD take = cbBuf;
  if (p->zeros_left) {
    --p->zeros_left;
    take = 0;
  } else if (DWORD max = dword_value(m, u"MaxWrite"); max && max < take) {
    take = max;
  }
  // The bytes are written before the log line, so a test that has seen the line can already find
  // them in the output.
  append(m, u"Output", pBuffer, take);
  *pcbWritten = take;
  log(m, u"WritePort " + number(cbBuf) + u" " + number(take) + u" " + caller());
  return TRUE;
}

// Reading succeeds at once with no data, so a reader is neither blocked nor given an error.
BOOL WINAPI read_port(HANDLE, LPBYTE, DWORD, LPDWORD pcbRead) {
  *pcbRead = 0;
  return TRUE;
}

BOOL WINAPI end_doc_port(HANDLE hPort) {
  Port* p = port_of(hPort);
  log(p->monitor, u"EndDocPort " + number(p->job) + u" " + caller());
  // A port without a lower one is finished here. What follows is for a language record, which ends
  // the document below it first and only then reports the last page as ejected.
  if (!p->lower) return TRUE;
  BOOL ok = p->lower_calls.pfnEndDocPort(p->lower);
  HANDLE printer = nullptr;
  if (OpenPrinterW(p->printer.data(), &printer, nullptr)) {
    SetJobW(printer, p->job, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
    ClosePrinter(printer);
  }
  // The result is that of the port below; whether the spooler took the report does not affect it.
  return ok;
}

BOOL WINAPI close_port(HANDLE hPort) {
  // Takes the Port back from its handle, so it is freed on return, after the log line and the
  // closing of the port below have used it.
  std::unique_ptr<Port> p(port_of(hPort));
  log(p->monitor, u"ClosePort " + p->name);
  return p->lower ? p->lower_calls.pfnClosePort(p->lower) : TRUE;
}

BOOL WINAPI add_port(HANDLE hMonitor, LPWSTR, HWND, LPWSTR pMonitorName) {
  auto* m = static_cast<Monitor*>(hMonitor);
  log(m, u"AddPort " + std::u16string(pMonitorName) + u" " + caller());
  // Locked only after logging, because log takes the same mutex. The lock covers reading the list,
  // changing it and storing it.
  std::lock_guard guard(m->lock);
  auto ports = port_list(m);
  // The number is the count of ports before the addition: with two ports listed, the new one is
  // "TST92".
  ports.push_back(u"TST9" + number(DWORD(ports.size())));
  set_port_list(m, ports);
  return TRUE;
}

BOOL WINAPI delete_port(HANDLE hMonitor, LPWSTR, HWND, LPWSTR pPortName) {
  auto* m = static_cast<Monitor*>(hMonitor);
  log(m, u"DeletePort " + std::u16string(pPortName));
  std::lock_guard guard(m->lock);
  auto ports = port_list(m);
  // A name that is not in the list changes nothing, and the call still succeeds.
  std::erase(ports, std::u16string(pPortName));
  set_port_list(m, ports);
  return TRUE;
}

// The access granted at opening is kept in the handle, because the "Admin" request later decides
// by it.
BOOL WINAPI xcv_open_port(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv) {
  auto* m = static_cast<Monitor*>(hMonitor);
  log(m, u"XcvOpenPort " + std::u16string(pszObject ? pszObject : u"-") + u" " +
             (GrantedAccess & SERVER_ACCESS_ADMINISTER ? u"admin" : u"plain") + u" " + caller());
  *phXcv = new Xcv{m, GrantedAccess};
  return TRUE;
}

// "Echo" answers its input; "Who" the caller's account; "Admin" needs SERVER_ACCESS_ADMINISTER.
DWORD WINAPI xcv_data_port(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded) {
  auto* x = static_cast<Xcv*>(hXcv);
  std::u16string name = pszDataName;
  log(x->monitor, u"XcvDataPort " + name + u" " + number(cbInputData) + u" " + number(cbOutputData));
  std::vector<BYTE> answer;
  if (name == u"Echo") {
    answer.assign(pInputData, pInputData + cbInputData);
  } else if (name == u"Who") {
    std::u16string who = caller();
    auto* b = reinterpret_cast<const BYTE*>(who.c_str());
    // The terminating null is part of the answer, so "Guest" takes 6 characters or 12 bytes.
    answer.assign(b, b + (who.size() + 1) * sizeof(WCHAR));
  } else if (name == u"Admin") {
    // The result is returned directly rather than through SetLastError, as for all the answers
    // here. This one carries no data.
    return x->granted & SERVER_ACCESS_ADMINISTER ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  *pcbOutputNeeded = DWORD(answer.size());
  // The needed size is set before this check, so a caller with too small a buffer learns how much
  // to bring.
  if (cbOutputData < answer.size()) return ERROR_INSUFFICIENT_BUFFER;
  std::copy(answer.begin(), answer.end(), pOutputData);
  return ERROR_SUCCESS;
}

BOOL WINAPI xcv_close_port(HANDLE hXcv) {
  std::unique_ptr<Xcv> x(static_cast<Xcv*>(hXcv));
  log(x->monitor, u"XcvClosePort");
  return TRUE;
}

// A table too short to hold Shutdown is never shut down: the library frees those monitors when it unloads.
std::mutex g_monitors_lock;
// Owns each Monitor; the handles and table pointers given to the spooler only borrow from it.
std::vector<std::unique_ptr<Monitor>> g_monitors;

VOID WINAPI shutdown(HANDLE hMonitor) {
  auto* m = static_cast<Monitor*>(hMonitor);
  // Logged before the erase, which frees the monitor along with its path settings and the mutex
  // that log uses.
  log(m, u"Shutdown");
  std::lock_guard<std::mutex> hold(g_monitors_lock);
  std::erase_if(g_monitors, [m](const std::unique_ptr<Monitor>& p) { return p.get() == m; });
}

// The functions for a record that owns its ports: it lists and opens them by name and offers no
// OpenPortEx.
MONITOR2 g_port_monitor = {sizeof(MONITOR2), enum_ports,     open_port,      nullptr,        start_doc_port,
                           write_port,       read_port,      end_doc_port,   close_port,     add_port,
                           nullptr,          nullptr,        delete_port,    nullptr,        nullptr,
                           xcv_open_port,    xcv_data_port,  xcv_close_port, shutdown,       nullptr,
                           nullptr,          nullptr,        nullptr};

// The functions for a record stacked over another monitor: it has no port list and no OpenPort,
// only OpenPortEx. The document calls are shared with the table above and tell the two roles apart
// by the port's lower handle.
MONITOR2 g_language_monitor = {sizeof(MONITOR2), nullptr,   nullptr,        open_port_ex, start_doc_port,
                               write_port,       read_port, end_doc_port,   close_port,   nullptr,
                               nullptr,          nullptr,   nullptr,        nullptr,      nullptr,
                               nullptr,          nullptr,   nullptr,        shutdown,     nullptr,
                               nullptr,          nullptr,   nullptr};

}  // namespace

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (!pMonitorInit || !phMonitor || !pMonitorInit->pMonitorReg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* m = new Monitor;
  {
    std::lock_guard<std::mutex> hold(g_monitors_lock);
    // The list takes ownership straight away, so the pointer used from here on is a borrowed one.
    g_monitors.emplace_back(m);
  }
  // These three must be set before the first log call, which finds the log's path through them.
  m->root = pMonitorInit->hckRegistryRoot;
  m->reg = pMonitorInit->pMonitorReg;
  m->spooler = pMonitorInit->hSpooler;
  log(m, u"Init " + number(DWORD(pMonitorInit->bLocal)) + u" " +
             (pMonitorInit->pszServerName ? pMonitorInit->pszServerName : u"-"));
  *phMonitor = m;
  // Each monitor gets its own copy of the table, so that changing the size below affects this
  // record and no other.
  m->table = is_language(m) ? g_language_monitor : g_port_monitor;
  // A missing or zero TableSize keeps the full size from the copied table.
  if (DWORD size = dword_value(m, u"TableSize")) m->table.cbSize = size;
  return &m->table;
}
