// Helpers of the UI library's tests: suite names per model and a context with tables of chosen sizes.
#pragma once
#include <windows.h>

#include <string>

#include "driver/common/tests/model_suite.h"
#include "driver/ui/ui_context.h"
#include "testkit/machine_test.h"

namespace uitest {

// A context made as the build makes it, without a printer, with tables of the given capacities.
class TableTest : public testkit::MachineTest {
 protected:
  void TearDown() override;
  UI_CONTEXT* Make(const OPTION_TABLE_CAPACITIES& capacity);

  UI_CONTEXT* context_ = nullptr;
};

// The one message box this process showed with the build-error caption; empty text when none.
struct ShownBox {
  int count = 0;
  std::u16string text;
  DWORD style = 0;
};
ShownBox BuildErrorBoxes();

}  // namespace uitest
