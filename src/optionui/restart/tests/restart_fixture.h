// The machine around the restart tool: the tool and the runtime in System32, the manager program there
// (the real one, a misbehaving stand-in, or none), the real broker in console mode, the managers' stop
// event as the service program provides it, and managers running before the tool.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/processes.h"

namespace restarttest {

inline constexpr WCHAR kSystem32[] = u"C:\\Windows\\system32";
inline constexpr WCHAR kTool[] = u"C:\\Windows\\system32\\ZPSOuRestart64A.exe";
inline constexpr WCHAR kRuntime[] = u"C:\\Windows\\system32\\ZPSOUSUP64A.dll";
inline constexpr WCHAR kStandInFolder[] = u"C:\\Stand-in";
// Bounds of waits for other processes: never reached when the programs are right.
inline constexpr DWORD kProcessWaitMs = 60000;
// With FastClock, every program started afterwards runs its clock this many times as fast as the
// host's (long waits of the tool pass quickly); this process keeps host time.
inline constexpr int kTimeScale = 10;

// What runs as the manager program: the real ZPSOUSVR.exe or a stand-in mode (stand_in_manager.cpp).
enum class Manager { kNone, kReal, kIgnoreStop, kNeverRegister, kHangProbe };

class RestartTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void FastClock();
  // System32\ZPSOUSVR.EXE becomes `manager` (kNone: no such file).
  void InstallSystemManager(Manager manager);
  // The broker, listening; as the account of `token` when given (the service runs as SYSTEM).
  void StartBroker(HANDLE token = nullptr);
  // The managers' stop event, held by this process as the service program holds it.
  void CreateStopEvent();
  // A manager running before the tool (as the account of `token` when given): the real one from
  // System32 or the event-ignoring stand-in.
  void StartManagerBefore(Manager manager, HANDLE token = nullptr);
  // The processes that show a manager window now.
  std::vector<DWORD> ManagerPids() const;
  bool AwaitManagerWindow(DWORD notPid = 0) const;

  // The tool without window (" /LM"): its exit code and the host time it took.
  DWORD RunQuiet(const std::u16string& tool = kTool, HANDLE token = nullptr, DWORD* tookMs = nullptr);

  testkit::Process before_;

 private:
  testkit::Process console_;
  HANDLE stop_ = nullptr;
  HANDLE quit_ = nullptr;
};

}  // namespace restarttest
