// The thread that publishes and starts the port's two request servers. Each server gets a bounded number
// of attempts; one that does not answer its own ping is closed and tried again a second later.
#include <mutex>
#include <string>
#include <vector>

#include "common/scoped_handles.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/request_server_names.h"
#include "langmon/request_servers.h"
#include "langmon/wp_request.h"
#include "optionui/runtime/ou_session.h"

namespace {

constexpr DWORD kRetryMs = 1000;
constexpr int kPrinterTries = 10;
constexpr int kAllAccessTries = 2;
constexpr int kSpoolerNameTries = 10;
constexpr int kServerAttempts = 300;
constexpr int kSelfTestTries = 2;
constexpr DWORD kSessionFlags = 1;
constexpr DWORD kDriverInfoLevel = 2;

// The server fields are set by the thread and taken by ClosePort.
std::mutex g_serverLock;

// Reading and clearing the field under one lock hands the server to a single taker, so the thread
// and the closing port cannot both close it.
POU_SERVER_INFO TakeServer(HANDLE* field) {
  std::lock_guard guard(g_serverLock);
  auto* server = static_cast<POU_SERVER_INFO>(*field);
  *field = nullptr;
  return server;
}

// Stores a started server; false when the port closed meanwhile (the caller closes it).
bool KeepServer(LM_PORT_RECORD* record, HANDLE* field, POU_SERVER_INFO server) {
  std::lock_guard guard(g_serverLock);
  // The check shares the lock with the store. Once the port is marked closing, no server can be
  // put into a field that CloseRequestServers has already emptied.
  if (IsPortClosing(record)) return false;
  *field = server;
  return true;
}

void CloseServerField(HANDLE* field) {
  // The close runs after the lock is released, so a slow close does not hold up the other server's
  // field.
  if (POU_SERVER_INFO server = TakeServer(field)) RtouCloseServer(server);
}

bool Wait(LM_PORT_RECORD* record) {
  Sleep(kRetryMs);
  return !IsPortClosing(record);
}

// Connects to the server by its own name as a client would and sends a ping, which proves the
// name, the callback and the reply path together. Both protocols share it through their record
// types.
template <class Request, class Reply>
bool SelfTest(LM_PORT_RECORD* record, const std::u16string& name, DWORD code) {
  for (int k = 0; k < kSelfTestTries; ++k) {
    if (k && !Wait(record)) return false;
    POU_SESSION_INFO session = RtouOpenSessionByAddrW(name.c_str(), kSessionFlags, nullptr, nullptr);
    // A session that does not open uses up one of the two tries.
    if (!session) continue;
    Request request{};
    request.code = code;
    Reply reply{};
    DWORD got = 0;
    BOOL sent = RtouSendMessage(session, &request, sizeof request, &reply, sizeof reply, &got);
    RtouCloseSession(session);
    // A sent message is not enough: the dispatcher answers with status zero when it cannot use the
    // port.
    if (sent && got >= sizeof(DWORD) && reply.status != 0) return true;
  }
  return false;
}

// One attempt: the server registered, its callback set and its ping answered.
bool Attempt(LM_PORT_RECORD* record, HANDLE* field, const std::u16string& name, OU_MESSAGE_CALLBACK callback,
             bool wp) {
  // A server left from an earlier start goes first, because the new one is stored in the same
  // field.
  CloseServerField(field);
  POU_SERVER_INFO server = RtouInitServerW(name.c_str());
  if (!server) return false;
  if (!KeepServer(record, field, server)) {
    // The server did not reach the field, so this pointer is its only owner.
    RtouCloseServer(server);
    return false;
  }
  // The callback has to be set before the self test, since it is what answers the ping.
  bool passed = RtouSetMessageCallback(server, callback, record) &&
                (wp ? SelfTest<WP_REQUEST, WP_REPLY>(record, name, WPREQ_PING)
                    : SelfTest<LM_REQUEST, LM_REPLY>(record, name, LMREQ_PING));
  // Closed through the field and not the local pointer: CloseRequestServers may have taken the
  // server during the test, and then the field is empty.
  if (!passed) CloseServerField(field);
  return passed;
}

struct PrinterFacts {
  bool opened = false;
  bool ownPort = false;
  std::u16string storedName;
};

// Steps on the printer read with default access: its driver, whether it is still on this port, the
// stored server name and the spooler's directory names.
PrinterFacts ReadPrinterFacts(LM_PORT_RECORD* record) {
  PrinterFacts facts;
  ScopedPrinter printer(OpenServerPrinter(record, 0, kPrinterTries));
  if (!printer) return facts;
  facts.opened = true;
  DWORD needed = 0;
  // This call is expected to fail and only reports the size needed.
  GetPrinterW(printer.get(), kDriverInfoLevel, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed > sizeof(PRINTER_INFO_2W) ? needed : sizeof(PRINTER_INFO_2W));
  if (!needed || !GetPrinterW(printer.get(), kDriverInfoLevel, buffer.data(), DWORD(buffer.size()), &needed))
    return facts;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  // Stored before the port check because the second server's name uses the driver name even when
  // the printer has moved to another port.
  SetPortName(record, PortNameField::kDriverName, info->pDriverName);
  if (!info->pPortName || lstrcmpW(info->pPortName, record->ServerPortName) != 0) return facts;
  facts.ownPort = true;
  facts.storedName = ReadNameValue(printer.get(), kLmSessionNameValue);
  // The directory names may come later than the printer; the servers do not wait for them for long.
  for (int k = 0; k < kSpoolerNameTries && !IsPortClosing(record); ++k) {
    // At most nine pauses in ten rounds. Each round stores what it found, so one name can be in
    // place while the other is still awaited.
    if (k) Sleep(kRetryMs);
    WCHAR server[kLmPathChars] = {}, shortName[kLmPathChars] = {};
    DWORD type = 0, got = 0;
    // The size given is one character short of the zeroed buffer, which keeps the text terminated.
    bool a = GetPrinterDataExW(printer.get(), u"DsSpooler", u"serverName", &type, reinterpret_cast<LPBYTE>(server),
                               sizeof server - sizeof(WCHAR), &got) == ERROR_SUCCESS;
    bool b = GetPrinterDataExW(printer.get(), u"DsSpooler", u"shortServerName", &type,
                               reinterpret_cast<LPBYTE>(shortName), sizeof shortName - sizeof(WCHAR), &got) == ERROR_SUCCESS;
    SetPortName(record, PortNameField::kSpoolerServerName, a ? server : nullptr);
    SetPortName(record, PortNameField::kSpoolerShortName, b ? shortName : nullptr);
    if (a && b) break;
  }
  return facts;
}

void StartFirstServer(LM_PORT_RECORD* record, std::u16string name) {
  if (name.empty()) {
    // A stored name is reused; a new one is made only when none was read, and the server is not
    // started unless it could be published.
    name = MakeRequestServerName(kLmSessionNameFormat, ReadPortNames(record).DriverName);
    if (name.empty() || !PublishName(record, kLmSessionNameValue, name, kAllAccessTries)) return;
  }
  bool published = true;
  // With a second after each failure, 300 attempts last five minutes or more, and the second
  // server waits all that time.
  for (int k = 0; k < kServerAttempts && !IsPortClosing(record); ++k) {
    if (Attempt(record, &record->RequestServer, name, DispatchRequest, false)) {
      // A failed attempt emptied the published name: the running server is published again.
      if (!published) PublishName(record, kLmSessionNameValue, name, kAllAccessTries);
      // The name enters the port record only once the server has answered its ping.
      SetPortName(record, PortNameField::kServerName, name.c_str());
      return;
    }
    // Emptied while no server answers, so that clients do not read a name that leads nowhere.
    PublishName(record, kLmSessionNameValue, u"", 1);
    published = false;
    if (!Wait(record)) return;
  }
}

bool RunWpServer(LM_PORT_RECORD* record) {
  CloseServerField(&record->WpServer);
  std::u16string name;
  {
    ScopedPrinter printer(OpenServerPrinter(record, 0, kPrinterTries));
    if (!printer) return false;
    // The inner block closes this handle before PublishName opens the printer again with full
    // access.
    name = ReadNameValue(printer.get(), kWpSessionNameValue);
  }
  if (name.empty()) {
    name = MakeRequestServerName(kWpSessionNameFormat, ReadPortNames(record).DriverName);
    if (name.empty() || !PublishName(record, kWpSessionNameValue, name, kAllAccessTries)) return false;
  }
  for (int k = 0; k < kServerAttempts && !IsPortClosing(record); ++k) {
    // Unlike the first server's, this name stays published between failed attempts; StartWpServer
    // clears it after the last one.
    if (Attempt(record, &record->WpServer, name, DispatchWpRequest, true)) return true;
    if (!Wait(record)) return false;
  }
  return false;
}

}  // namespace

BOOL StartWpServer(LM_PORT_RECORD* record) {
  if (RunWpServer(record)) return TRUE;
  CloseServerField(&record->WpServer);
  // On a closing port the printer would not be opened anyway, so the name is left as it is.
  if (!IsPortClosing(record)) PublishName(record, kWpSessionNameValue, u"", 1);
  return FALSE;
}

DWORD WINAPI RequestServerThread(LPVOID parameter) {
  auto* record = static_cast<LM_PORT_RECORD*>(parameter);
  // Names from an earlier opening are cleared first, so none is taken for current while the
  // printer is being read.
  SetPortName(record, PortNameField::kServerName, nullptr);
  SetPortName(record, PortNameField::kDriverName, nullptr);
  SetPortName(record, PortNameField::kSpoolerServerName, nullptr);
  PrinterFacts facts = ReadPrinterFacts(record);
  if (facts.opened && facts.ownPort) StartFirstServer(record, facts.storedName);
  // Runs whatever became of the first server, even when the printer belongs to another port.
  StartWpServer(record);
  // Must stay last: after giving up its use the thread may no longer touch the record.
  LeavePortUse(record);
  return 0;
}

HANDLE StartRequestServerThread(LM_PORT_RECORD* record) {
  // The handle passes to the caller. When it is NULL no thread runs, and so its LeavePortUse does
  // not happen either.
  return CreateThread(nullptr, 0, RequestServerThread, record, 0, nullptr);
}

// Can run while the thread is still starting servers; an empty field is skipped.
void CloseRequestServers(LM_PORT_RECORD* record) {
  CloseServerField(&record->RequestServer);
  CloseServerField(&record->WpServer);
}
