// The host side of starting a program: posix_spawn with the program's arguments, the hand-off in the
// environment, the standard streams, the current folder and the gate of a suspended start. Nothing
// else of this process's open files reaches the child.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/utf16.h"
#include "kernel/process_cmdline.h"
#include "kernel/process_launch.h"

extern char** environ;

namespace winplat::kernel::processes {
namespace {

constexpr int kGateFd = 3;

// Variables a child must not take over from its parent's host environment as they are.
bool replaced(std::string_view entry) {
  for (std::string_view name : {"ORBELL_MACHINE=", "ORBELL_USER=", "ORBELL_SESSION=", "ORBELL_PROGRAM_PATH="})
    if (entry.substr(0, name.size()) == name) return true;
  return is_handoff_entry(entry);
}

std::vector<std::string> child_environment(const LaunchRequest& r, int gate_fd) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (!replaced(*e)) env.emplace_back(*e);
  env.push_back("ORBELL_MACHINE=" + machine::root().string());
  env.push_back("ORBELL_USER=" + r.identity.user);
  env.push_back("ORBELL_SESSION=" + std::to_string(r.identity.session));
  Handoff handoff = r.handoff;
  handoff.gate_fd = gate_fd >= 0 ? kGateFd : -1;
  for (auto& entry : handoff_entries(handoff)) env.push_back(std::move(entry));
  return env;
}

// The host arguments: the program's host path, then the command line's arguments.
std::vector<std::string> child_arguments(const LaunchRequest& r) {
  std::vector<std::string> argv = {r.program.host.string()};
  auto args = split_command_line(r.handoff.command_line.value_or(u""));
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(to_utf8(args[i]));
  return argv;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Windows has no execute permission: a program file copied into the machine runs as it is.
void make_runnable(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !(st.st_mode & S_IXUSR)) ::chmod(file.c_str(), st.st_mode | 0111);
}

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

void add_streams(FileActions& fa, const LaunchRequest& r, int gate_read) {
  if (r.std_streams) {
    for (int target = 0; target < 3; ++target) {
      if (r.std_fds[target] >= 0)
        posix_spawn_file_actions_adddup2(fa.get(), r.std_fds[target], target);
      else
        posix_spawn_file_actions_addopen(fa.get(), target, "/dev/null", O_RDWR, 0);
    }
  }
  if (gate_read >= 0) posix_spawn_file_actions_adddup2(fa.get(), gate_read, kGateFd);
  posix_spawn_file_actions_addclosefrom_np(fa.get(), gate_read >= 0 ? kGateFd + 1 : kGateFd);
  if (!r.host_directory.empty()) posix_spawn_file_actions_addchdir_np(fa.get(), r.host_directory.c_str());
}

DWORD error_of_errno(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case E2BIG:
      return ERROR_BAD_ENVIRONMENT;
    default:
      return ERROR_NOT_ENOUGH_MEMORY;
  }
}

}  // namespace

DWORD spawn(const LaunchRequest& r, Launched& out) {
  int gate[2] = {-1, -1};
  if (r.suspended && ::pipe2(gate, O_CLOEXEC) != 0) return ERROR_NOT_ENOUGH_MEMORY;
  make_runnable(r.program.host);
  FileActions fa;
  add_streams(fa, r, gate[0]);
  auto env = child_environment(r, gate[1]);
  auto argv = child_arguments(r);
  auto envp = pointers(env);
  auto argp = pointers(argv);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, r.program.host.c_str(), fa.get(), nullptr, argp.data(), envp.data());
  if (gate[0] >= 0) ::close(gate[0]);
  if (rc != 0) {
    if (gate[1] >= 0) ::close(gate[1]);
    return error_of_errno(rc);
  }
  auto key = key_of(static_cast<DWORD>(pid));
  out.process = key ? *key : ProcessKey{pid, 0, 0};
  out.gate_fd = gate[1];
  return ERROR_SUCCESS;
}

}  // namespace winplat::kernel::processes
