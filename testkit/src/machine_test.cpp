#include "testkit/machine_test.h"

#include <cstdlib>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>

#include "base/paths.h"
#include "testkit/strings.h"

namespace fs = std::filesystem;

namespace testkit {

void MachineTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "orbell-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  winplat::UseMachine(root_);
}

void MachineTest::TearDown() {
  // A dialog or message box that nobody answered ended by its guard: the test left a question open.
  for (const auto& e : winplat::ReadUiLog())
    if (e.by == "unanswered")
      ADD_FAILURE() << "a " << e.kind << " nobody answered: \"" << testkit::u8(e.caption) << "\" "
                    << (e.fields.count("dialog") ? e.fields.at("dialog") : std::string()) << " (pid " << e.pid << ")";
  // A failed test keeps its machine for a look; ORBELL_KEEP_MACHINE keeps every one.
  if (HasFailure() || std::getenv("ORBELL_KEEP_MACHINE")) {
    std::printf("machine kept at %s\n", root_.c_str());
    return;
  }
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path MachineTest::host(std::u16string_view windows_path) const {
  // Existing components are found without case, as Windows opens them.
  auto host = winplat::paths::to_host(windows_path);
  return host ? *host : fs::path();
}

}  // namespace testkit
