// orbell-printer as a real child process of a test, on the test's machine: started with its arguments,
// ready once its ready file is there, given actions through its control file, stopped at the end.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace sim_test {

class PrinterProcess {
 public:
  PrinterProcess() = default;
  ~PrinterProcess();
  PrinterProcess(const PrinterProcess&) = delete;
  PrinterProcess& operator=(const PrinterProcess&) = delete;

  // Starts the program with `args` plus --ready, --control and --output files in a folder of the machine
  // root; false with `error` when it ends or is not ready within a few seconds.
  bool Start(const std::vector<std::string>& args, std::string* error);
  // SIGTERM and a bounded wait; the exit code (128 + signal when it had to be killed).
  int Stop();
  // Appends an action line to the control file.
  void Command(const std::string& line);

  int tcpPort() const { return tcpPort_; }
  const std::filesystem::path& output() const { return output_; }
  // labels.json, or "" while there is none.
  std::string LabelLog() const;
  // The number of labels in labels.json.
  int LabelCount() const;
  // Polls (bounded) until labels.json holds `count` labels.
  bool WaitForLabels(int count) const;

 private:
  int pid_ = -1;
  int tcpPort_ = 0;
  std::filesystem::path folder_, output_, control_;
};

// Runs orbell-printer with `args` to its end (bounded): the exit code; its stderr in `err`.
int RunPrinterProgram(const std::vector<std::string>& args, std::string* err);

}  // namespace sim_test
