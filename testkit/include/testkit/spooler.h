// The machine's spooler service for a test: started as threads of the test process, or as the service
// program spoolsv under the service control manager (service "Spooler"). Stopped when the object goes.
#pragma once
#include <windows.h>

#include <string>

namespace testkit {

class SpoolerService {
 public:
  SpoolerService() = default;
  ~SpoolerService() { stop(); }
  SpoolerService(const SpoolerService&) = delete;
  SpoolerService& operator=(const SpoolerService&) = delete;

  // False with the Windows error in last error.
  bool start_in_process();
  // Installs the build's spoolsv program (a host path) as C:\Windows\System32\spoolsv.exe, creates the
  // service "Spooler" when missing, starts it and waits (bounded) until it runs.
  bool start_program(const std::string& spoolsv_program);
  // Stops whichever was started and waits (bounded) for the end; false when it did not end in time.
  bool stop();

 private:
  enum class Mode { kNone, kInProcess, kProgram };
  Mode mode_ = Mode::kNone;
};

}  // namespace testkit
