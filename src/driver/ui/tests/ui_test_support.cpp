/*
 * Builds a test's context with its tables and sums up the logged build-error boxes.
 */
#include "ui_test_support.h"

#include "testkit/ui_agent.h"

namespace uitest {

void TableTest::TearDown() {
  ReleaseUiContext(context_);
  context_ = nullptr;
  MachineTest::TearDown();
}

UI_CONTEXT* TableTest::Make(const OPTION_TABLE_CAPACITIES& capacity) {
  // A second Make frees the first context, so pointers from the earlier call must not be used
  // afterwards.
  ReleaseUiContext(context_);
  context_ = AllocUiContext();
  EXPECT_NE(context_, nullptr);
  if (context_) {
    EXPECT_TRUE(AllocOptionTables(context_, capacity));
  }
  return context_;
}

ShownBox BuildErrorBoxes() {
  ShownBox shown;
  for (const auto& e : testkit::UiLogOf("messagebox")) {
    if (e.caption != u"TreeViewMakeError") continue;
    ++shown.count;
    shown.text = e.text;
    shown.style = e.style;
  }
  return shown;
}

}  // namespace uitest
