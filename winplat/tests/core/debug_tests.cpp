// OutputDebugString into the machine's debug log (across processes) and the in-process record.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include "testkit/child.h"
#include "testkit/debug_log.h"
#include "testkit/machine_test.h"

namespace {

class DebugOutputTest : public testkit::MachineTest {};

TESTKIT_CHILD(debug_writer) {
  OutputDebugStringW(u"child line one\r\n");
  OutputDebugStringA("child \x83\x65");  // CP932 "テ"
  return testkit::debug_output().size() == 2 ? 0 : 1;
}

TEST_F(DebugOutputTest, EachCallIsOneLineWithPidAndThread) {
  OutputDebugStringW(u"#ZUBLE-LIB , ERROR , Open() , failed\n");
  OutputDebugStringW(u"two\nparts");
  OutputDebugStringW(nullptr);
  EXPECT_EQ(testkit::debug_output(),
            (std::vector<std::string>{"#ZUBLE-LIB , ERROR , Open() , failed\n", "two\nparts"}));
  auto lines = testkit::debug_log_of(static_cast<unsigned>(getpid()));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "#ZUBLE-LIB , ERROR , Open() , failed");
  EXPECT_EQ(lines[1].text, "two parts");
  EXPECT_EQ(lines[0].tid, GetCurrentThreadId());
  testkit::clear_debug_output();
  EXPECT_TRUE(testkit::debug_output().empty());
  EXPECT_EQ(testkit::debug_log().size(), 2u);  // the log keeps what was written
}

TEST_F(DebugOutputTest, LinesOfAChildProcessReachTheLog) {
  testkit::ChildProcess child = testkit::start_child("debug_writer");
  auto pid = static_cast<unsigned>(child.pid);
  ASSERT_EQ(child.wait(), 0);
  auto lines = testkit::debug_log_of(pid);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "child line one");
  EXPECT_EQ(lines[1].text, "child テ");
  EXPECT_TRUE(testkit::debug_log_contains("child line one"));
  EXPECT_TRUE(testkit::debug_output().empty());  // not this process's output
}

TEST_F(DebugOutputTest, NoDebuggerIsAttached) {
  EXPECT_FALSE(IsDebuggerPresent());
  DebugBreak();
}

}  // namespace
