#include "printer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <winplat/control.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace sim_test {
namespace {

using namespace std::chrono_literals;

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Spawn(const std::vector<std::string>& args, const std::string& errFile) {
  std::vector<char*> argv;
  std::string program = ORBELL_PRINTER_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errFile.empty()) posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return r == 0 ? pid : -1;
}

// The exit code once the child ends within `limit`, else -1.
int WaitFor(int pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
  return -1;
}

}  // namespace

PrinterProcess::~PrinterProcess() { Stop(); }

bool PrinterProcess::Start(const std::vector<std::string>& args, std::string* error) {
  static int serial = 0;
  folder_ = winplat::MachineRoot() / ("printer-" + std::to_string(++serial));
  std::filesystem::create_directories(folder_);
  output_ = folder_ / "out";
  control_ = folder_ / "control";
  std::ofstream(control_).close();
  std::filesystem::path ready = folder_ / "ready";
  std::vector<std::string> all = args;
  for (const auto& [option, path] : {std::pair{"--ready", ready}, {"--control", control_}, {"--output", output_}}) {
    all.push_back(option);
    all.push_back(path.string());
  }
  std::string errFile = (folder_ / "stderr").string();
  pid_ = Spawn(all, errFile);
  if (pid_ < 0) {
    *error = "cannot start " ORBELL_PRINTER_PROGRAM;
    return false;
  }
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    if (std::filesystem::exists(ready)) {
      std::string text = ReadText(ready);
      if (auto at = text.find("tcp="); at != std::string::npos) tcpPort_ = std::stoi(text.substr(at + 4));
      return true;
    }
    int code = WaitFor(pid_, 5ms);
    if (code >= 0) {
      pid_ = -1;
      *error = "orbell-printer ended with " + std::to_string(code) + ": " + ReadText(errFile);
      return false;
    }
  }
  *error = "orbell-printer was not ready in 10 s";
  return false;
}

int PrinterProcess::Stop() {
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int code = WaitFor(pid_, 10s);
  if (code < 0) {
    kill(pid_, SIGKILL);
    code = WaitFor(pid_, 10s);
  }
  pid_ = -1;
  return code;
}

void PrinterProcess::Command(const std::string& line) {
  std::ofstream(control_, std::ios::app) << line << '\n';
}

std::string PrinterProcess::LabelLog() const { return ReadText(output_ / "labels.json"); }

int PrinterProcess::LabelCount() const {
  std::string log = LabelLog();
  int n = 0;
  for (size_t at = log.find("\"png\""); at != std::string::npos; at = log.find("\"png\"", at + 1)) ++n;
  return n;
}

bool PrinterProcess::WaitForLabels(int count) const {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(5ms))
    if (LabelCount() >= count) return LabelCount() == count;
  return false;
}

int RunPrinterProgram(const std::vector<std::string>& args, std::string* err) {
  std::filesystem::path errFile = winplat::MachineRoot() / "printer-run.stderr";
  int pid = Spawn(args, errFile.string());
  int code = pid < 0 ? -1 : WaitFor(pid, 10s);
  if (pid >= 0 && code < 0) {
    kill(pid, SIGKILL);
    WaitFor(pid, 10s);
  }
  *err = ReadText(errFile);
  return code;
}

}  // namespace sim_test
