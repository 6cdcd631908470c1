// The processes around the broker: ZPSOUSVR.exe installed in the test's machine and started as the
// service (or in console mode), echo servers in children of this program, and the requests a client
// sends as raw bytes on the broker pipe or the TCP port.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "optionui/runtime/ou_records.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"

namespace brokertest {

inline constexpr WCHAR kProgramFolder[] = u"C:\\Program Files\\Orbell";
inline constexpr WCHAR kBrokerPipe[] = u"ZpsOuServiceORBELLSPipe";
inline constexpr DWORD kReplyHeader = sizeof(OU_SERVER_REGISTER_RESPONSE);
// A bound on waits for other processes, so a fault fails the test instead of hanging it.
inline constexpr DWORD kProcessWaitMs = 60000;

// N bytes that differ at every position of a 251-byte cycle, shifted by `seed`.
std::string Pattern(size_t n, int seed = 0);
std::u16string Wide(const std::string& s);
std::string Narrow(const std::u16string& s);

// Copies ZPSOUSVR.exe into `folder`; its Windows path.
std::u16string InstallBroker(std::u16string_view folder = kProgramFolder);

// A request image: header with the command, names and capacity, then the payload.
std::vector<BYTE> Request(DWORD command, const std::u16string& server, const std::string& payload = "",
                          DWORD capacity = 0, bool post = false);
// One exchange on a fresh connection; the whole answer (empty when none came).
std::vector<BYTE> PipeExchange(const std::vector<BYTE>& request);
std::vector<BYTE> TcpExchange(const std::vector<BYTE>& request);
DWORD StatusOf(const std::vector<BYTE>& reply);
std::string PayloadOf(const std::vector<BYTE>& reply);

// This test program installed into the machine, so that children can start under other accounts.
std::u16string InstallSelf();
// The test program's child `child` (args appended) started with a token for `user` at `session`.
testkit::Process StartChildAs(const std::u16string& self, const char* user, DWORD session, const std::string& child,
                              const std::vector<std::string>& args = {});
// Terminal sessions 0 (services, nobody logged on), 1 ("User" at the console) and 2 ("Alice", remote).
void UseThreeSessions();

class BrokerTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The broker as the service ZpsOuService under the machine's service manager, running.
  void StartBrokerService();
  // The broker started outside the service manager, listening.
  void StartBrokerConsole();
  // Stops the service and waits (within kProcessWaitMs) until it reports stopped.
  bool StopBrokerService();
  // An echo server child registered under `name`; returns its pid. With `fastClock` its clock runs
  // a hundred times as fast, so its pipe's deadlines pass in moments.
  int StartEcho(const std::string& name, bool fastClock = false);
  // Ends an echo child at once, without unregistering.
  void KillEcho(int pid);
  // Ends the echo children (each unregisters on its way out).
  void StopEchoes();
  // The private pipes the broker handed out, as any local process can list them (names in upper case).
  std::vector<std::u16string> PrivatePipes() const;

  std::u16string program_;

 private:
  std::vector<testkit::ChildProcess> echoes_;
  testkit::Process console_;
  bool service_ = false;
  HANDLE echoStop_ = nullptr;
};

}  // namespace brokertest
