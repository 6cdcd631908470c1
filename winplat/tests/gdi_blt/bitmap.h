// Engine bitmaps of any plain format for the blit tests (testkit::EngineBitmap).
#pragma once
#include <gtest/gtest.h>

#include "testkit/engine_bitmap.h"

namespace blt_test {

using testkit::BitsOf;
using Bitmap = testkit::EngineBitmap;

}  // namespace blt_test
