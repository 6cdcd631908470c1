// The status monitor's side of the language monitor's tests, across real processes: the broker
// ZPSOUSVR.exe in console mode, its per-user manager, a status monitor in the manager's folder (the real
// one, or a stand-in that records or misbehaves), the restart tool's stand-in in the system folder, and
// a port record whose job is the test's.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "broker_fixture.h"
#include "common/lm_records.h"
#include "langmon/port_record.h"

namespace lmtest {

// A zero-filled port record with a driver name, freed with the object.
struct PortRecordBox {
  explicit PortRecordBox(std::u16string_view driverName = u"ORBELL Test");
  LM_PORT_RECORD* get() { return record.get(); }
  LM_PORT_RECORD* operator->() { return record.get(); }
  std::unique_ptr<LM_PORT_RECORD> record;
};

class SessionTest : public brokertest::BrokerTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The per-user manager ("-uimanage"), serving once this returns.
  void StartManager();
  // The broker, the real status monitor, the real restart tool and the runtime in the system folder, as
  // installed, with no manager running: the restart tool starts the system folder's manager.
  void InstallInSystemFolder();
  // The model's status-monitor file in the manager's folder: the real program or the stand-in, whose
  // behaviour is "record", "zero" or "absent".
  void InstallRealStatusMonitor();
  void InstallFakeStatusMonitor(const std::string& mode);
  // The stand-in's mode for the processes started from now on.
  void SetFakeMode(const std::string& mode);
  // The restart tool's stand-in as ZPSOuRestart64A.exe in the system folder, exiting with `code` (or
  // "hang").
  void InstallRestartTool(const std::string& code);
  // Its runs so far, one "<user>|<command line>" each.
  std::vector<std::u16string> RestartRuns() const;
  // The command lines of the stand-in status monitors started so far.
  std::vector<std::u16string> Launches() const;
  // The calling thread acts as `user` of session 1 until Revert.
  void Impersonate(const char* user);
  void Revert();

  // The stand-in started directly under `server` in record mode; the session to it once it answers.
  HANDLE StartRecorder(const std::u16string& server);
  // The requests the recorder received since the last call, oldest first.
  std::vector<std::vector<BYTE>> TakeCommands();
  // The recorder's next answers to commands other than the probe.
  void SetAnswer(const LMUI_RESULT& answer);

  testkit::Process recorder_;

 private:
  testkit::Process manager_;
  HANDLE managerStop_ = nullptr;
  HANDLE token_ = nullptr;
  std::u16string fake_;
};

}  // namespace lmtest
