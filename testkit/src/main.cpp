// Test main: a child body when started as one, else the GoogleTest run.
#include <gtest/gtest.h>
#include <winplat/modules_control.h>

namespace testkit {
bool maybe_run_child(int argc, char** argv, int& exit_code);
}

int main(int argc, char** argv) {
  // Libraries the test program links get their DllMain attach as a Windows program's would.
  winplat::AttachStartupModules();
  int code = 0;
  if (testkit::maybe_run_child(argc, argv, code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
