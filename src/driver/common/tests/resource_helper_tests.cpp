// Icons and bitmaps by 16-bit id, and releasing drawing objects.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include "driver/common/resource_helpers.h"
#include "model_suite.h"
#include "testkit/machine_test.h"

class MODEL_SUITE(ResourceHelperTest) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(ResourceHelperTest), ImagesLoadByIdAndDrawingObjectsAreReleasedOnce) {
  HMODULE self = GetModuleHandleW(nullptr);
  HICON icon = LoadIconById(self, 701);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(LoadIconById(self, 702), nullptr);  // a bitmap, not an icon group
  HBITMAP bitmap = LoadBitmapById(self, 702);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(DeleteDrawingObject(bitmap), 1);
  EXPECT_EQ(DeleteDrawingObject(bitmap), 0);
  EXPECT_EQ(DeleteDrawingObject(nullptr), 0);
  EXPECT_EQ(LoadBitmapById(self, 703), nullptr);
}
