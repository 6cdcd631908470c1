// Command lines: the C run-time's splitting rules, quoting that survives them, and the command line of
// a process not started through CreateProcessW.
#include <gtest/gtest.h>
#include <windows.h>

#include "kernel/process_cmdline.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

namespace kp = winplat::kernel::processes;
using testkit::u16;

class CommandLine : public testkit::MachineTest {};

TEST_F(CommandLine, SplitsLikeTheRunTime) {
  struct Case {
    const char* line;
    std::vector<std::string> argv;
  } cases[] = {
      {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
      {R"(prog "ab\"c" "\\" d)", {"prog", "ab\"c", "\\", "d"}},
      {R"(prog a\\\b d"e f"g h)", {"prog", "a\\\\\\b", "de fg", "h"}},
      {R"(prog a\\\"b c d)", {"prog", "a\\\"b", "c", "d"}},
      {R"(prog a\\\\"b c" d e)", {"prog", "a\\\\b c", "d", "e"}},
      {R"(prog a"b"" c d)", {"prog", "ab\" c d"}},
      {R"("C:\Program Files\x.exe"  tab	x "")", {"C:\\Program Files\\x.exe", "tab", "x", ""}},
      {R"(C:\dir\x.exe\ "a")", {"C:\\dir\\x.exe\\", "a"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv;
    for (const auto& a : kp::split_command_line(u16(c.line))) argv.push_back(testkit::u8(a));
    EXPECT_EQ(argv, c.argv) << c.line;
  }
}

TEST_F(CommandLine, QuotedArgumentsSplitBackToThemselves) {
  for (const char* arg : {"", "plain", "two words", "a\"b", "tail\\", "tail\\ space", "\\\\\"", "tab\there"}) {
    auto line = u"prog " + kp::quote_argument(u16(arg));
    auto argv = kp::split_command_line(line);
    ASSERT_EQ(argv.size(), 2u) << arg;
    EXPECT_EQ(testkit::u8(argv[1]), arg);
  }
  EXPECT_EQ(kp::quote_argument(u"plain"), u"plain") << "quotes only where needed";
}

// Started by posix_spawn, not CreateProcessW: its host arguments, quoted.
TESTKIT_CHILD(own_command_line) {
  auto argv = kp::split_command_line(GetCommandLineW());
  return argv.size() == 3 && argv[1] == u"--testkit-child=own_command_line" && argv[2] == u"two \"words\"" ? 0 : 1;
}

TEST_F(CommandLine, AProcessStartedOtherwiseSeesItsHostArguments) {
  EXPECT_EQ(testkit::run_child("own_command_line", {"two \"words\""}), 0);
}

}  // namespace
