// The echo server child: registers the name it is given and answers until "BrokerTest.EchoStop"; a
// second argument "fast" runs its clock a hundred times as fast.
// Requests (payload text):
//   "big:N"    N pattern bytes
//   "slow"     sets "BrokerTest.SlowArrived", answered "re:slow" once "BrokerTest.Release" is set
//   "addr"     the client address text, or "err:<code>"
//   posted     written to C:\posted.bin, then "BrokerTest.Posted" is set
//   anything else is answered with itself.
#include <string>

#include "broker_fixture.h"
#include "optionui/runtime/ou_server.h"
#include "winplat/clock_control.h"

namespace brokertest {
namespace {

void Answer(POU_SERVER_INFO server, POU_MESSAGE_INFO m, const std::string& text) {
  RtouResponseMessage(server, m, text.data(), static_cast<DWORD>(text.size()));
  RtouCloseMessage(server, m);
}

void KeepPosted(const std::string& text) {
  HANDLE file = CreateFileW(u"C:\\posted.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  HANDLE posted = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Posted");
  SetEvent(posted);
  CloseHandle(posted);
}

std::string AddressText(POU_SERVER_INFO server, POU_MESSAGE_INFO m) {
  WCHAR text[128] = {};
  if (!RtouGetSockClientAddressW(server, m, text, 128)) return "err:" + std::to_string(RtouGetLastError());
  return Narrow(text);
}

void WINAPI OnMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO m, LPVOID, LPBYTE payload, DWORD length) {
  std::string text(reinterpret_cast<const char*>(payload), length);
  if (!m->replyRoom) {
    KeepPosted(text);
    RtouCloseMessage(server, m);
  } else if (text.rfind("big:", 0) == 0) {
    Answer(server, m, Pattern(std::stoul(text.substr(4)), 7));
  } else if (text == "slow") {
    HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.SlowArrived");
    SetEvent(arrived);
    CloseHandle(arrived);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.Release");
    WaitForSingleObject(release, kProcessWaitMs);
    CloseHandle(release);
    Answer(server, m, "re:slow");
  } else if (text == "addr") {
    Answer(server, m, AddressText(server, m));
  } else {
    Answer(server, m, text);
  }
}

}  // namespace

TESTKIT_CHILD(echo_server) {
  if (args.empty() || !CouInitLibrary()) return 10;
  if (args.size() > 1 && args[1] == "fast") winplat::SetTimeScale(100);
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\BrokerTest.EchoStop");
  POU_SERVER_INFO server = RtouInitServerW(Wide(args[0]).c_str());
  if (!server) return 11;
  if (!RtouSetMessageCallback(server, OnMessage, nullptr)) return 12;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, (u"Global\\BrokerTest.Ready." + Wide(args[0])).c_str());
  SetEvent(ready);
  WaitForSingleObject(stop, INFINITE);
  BOOL closed = RtouCloseServer(server);
  CloseHandle(ready);
  CloseHandle(stop);
  return closed ? 0 : 13;
}

}  // namespace brokertest
