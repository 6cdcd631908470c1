// The resource compiler refuses malformed scripts and .def files with "file:line: message".
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testkit/machine_test.h"

namespace {

struct Run {
  int code;
  std::string err;
};

Run orbrc(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::vector<std::string> all = {ORBRC_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string err_file = (dir / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, ORBRC_PATH, &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(err_file);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

class OrbrcTest : public testkit::MachineTest {};

}  // namespace

TEST_F(OrbrcTest, MalformedInputFailsWithItsLocation) {
  struct Case {
    const char* mode;
    const char* text;
    const char* message;  // expected in the error output, after "input:<line>: "
  } cases[] = {
      {"rc", "STRINGTABLE\nBEGIN\n  1 \"open\n", "input:3: unterminated string"},
      {"rc", "STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", "input:4: string 1 defined twice"},
      {"rc", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SLIDER \"x\", 1, 0, 0, 1, 1\nEND\n", "input:3: unknown control"},
      {"rc", "#include \"missing.h\"\n", "input:1: cannot find include file"},
      {"rc", "#ifdef X\n1 RCDATA { 1 }\n", "input:1: #if without #endif"},
      {"rc", "1 RCDATA { UNKNOWN_NAME }\n", "input:1: unknown identifier 'UNKNOWN_NAME'"},
      {"rc", "1 ICON \"nothing.ico\"\n", "input:1: cannot find 'nothing.ico'"},
      {"rc", "1 ACCELERATORS\nBEGIN\nEND\n", "input:1: ACCELERATORS resources are not supported"},
      {"def", "EXPORTS\n  A @0\n", "input:2: bad ordinal '0'"},
      {"def", "EXPORTS\n  A @1 NONAME\n  B @1\n", "ordinal 1 used twice"},
      {"def", "EXPORTS\n  A NONAME\n", "input:2: NONAME needs an ordinal"},
      {"def", "EXPORTS\n  A=other.B\n", "input:2: unsupported export"},
  };
  for (const auto& c : cases) {
    auto input = root() / "input";
    std::ofstream(input, std::ios::binary | std::ios::trunc) << c.text;
    auto r = orbrc({c.mode, input.string(), "-o", (root() / "out.cpp").string()}, root());
    EXPECT_EQ(r.code, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
  }
}
