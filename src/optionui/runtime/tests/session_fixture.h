// The processes around a server and a session: a stand-in broker (a child answering commands 0..3 on
// the broker pipe and, for other machines, on the TCP port), an echo server child, a client child, and
// the byte patterns their payloads carry.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"

namespace sesstest {

// What the stand-in broker answers:
//   register "taken"          status kTakenStatus (the name is held by another registrant)
//   register "slashed"        a pipe name with a backslash in it
//   register "unterminated"   a pipe name that fills its field without an end
//   register anything else    status 0 and the pipe name "OuSrv." + name
//   unregister                status kUnregisterStatus (the server side does not use it)
//   server procedure code c   status c + kProcOffset
//   message to a name that is not listening: status kNoServerStatus
//   message to "v6": relayed as if it came over TCP from [2001:db8::5]:4000
// and answers with a broken reply header (Corruption below, by name suffix or code):
//   register "bad<kind>", unregister "ubad<kind>" (its registration is answered intact), message to
//   "bad<kind>", server procedure kCorruptProcCode + the kind's index
inline constexpr DWORD kTakenStatus = 30001;
inline constexpr DWORD kNoServerStatus = 30002;
inline constexpr DWORD kUnregisterStatus = 30003;
inline constexpr DWORD kProcOffset = 1000;
inline constexpr DWORD kCorruptProcCode = 9000;
// The ways the stand-in breaks a reply header: the end magic, the magic, the size field, one byte short.
inline constexpr const char* kCorruptions[] = {"end", "magic", "size", "short"};

// N bytes of a pattern that differs at every position of a 251-byte cycle, shifted by `seed`.
std::string Pattern(size_t n, int seed = 0);
// "#N" (or "#N/seed") is Pattern(N, seed); any other text is itself.
std::string Spec(const std::string& text);

// The broker a test runs against: the stand-in child, or the package's own ZPSOUSVR.exe in console mode
// (when the build has it).
enum class BrokerKind { StandIn, Real };
inline void PrintTo(BrokerKind k, std::ostream* os) { *os << (k == BrokerKind::Real ? "real" : "stand-in"); }
bool RealBrokerBuilt();

class BrokerTest : public testkit::MachineTest {
 protected:
  void TearDown() override;
  // Starts the stand-in broker and waits until it listens.
  void StartBroker();
  // Installs ZPSOUSVR.exe into the machine and starts it outside the service manager.
  void StartRealBroker();
  void StartBroker(BrokerKind kind) { kind == BrokerKind::Real ? StartRealBroker() : StartBroker(); }
  // Ends the broker (its connections break) and starts a new one.
  void RestartBroker();
  // Starts the echo server child under `name` and waits until it has registered.
  void StartEchoServer(const std::string& name);
  // The request header the broker last received for `command`, as it arrived.
  std::vector<uint8_t> LastHeader(DWORD command);

 private:
  void Await(const std::u16string& eventName);
  void StopAll();
  std::vector<testkit::ChildProcess> echoes_;
  std::vector<testkit::ChildProcess> brokers_;
  testkit::Process realBroker_;
  HANDLE echoStop_ = nullptr;
  HANDLE brokerStop_ = nullptr;
  int brokerStarts_ = 0;
};

// Runs one request of a client child against `server` over a session opened with `machine` (empty: this
// machine) and `flags`. op "send" or "post"; payload and reply are Spec texts, reply "-" is not checked.
// 0 when the call ended with `status` (0: success) and the reply matched.
int RunClient(const std::string& server, const std::string& op, const std::string& payload, DWORD capacity,
              DWORD status, const std::string& reply, const std::string& machine = "", DWORD flags = 1,
              DWORD timeout = OU_SESSION_NO_TIMEOUT);
testkit::ChildProcess StartClient(const std::string& server, const std::string& op, const std::string& payload,
                                  DWORD capacity, DWORD status, const std::string& reply,
                                  const std::string& machine = "", DWORD flags = 1,
                                  DWORD timeout = OU_SESSION_NO_TIMEOUT);

std::u16string Wide(const std::string& s);

}  // namespace sesstest
