// DrawIconEx into a memory DC over a known background: where the icon's pixels land, at which size, and
// what its mask leaves alone.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"

namespace {

// Draws one small icon into a 40 x 40 bitmap whose pixels the test can read directly, and compares
// the whole surface with what the tables below predict. For each case the fixture repaints the
// background, DrawIconEx runs once, and every pixel is worked out again: inside the target
// rectangle from the image and mask tables, outside it as untouched background. A stray pixel
// therefore fails the test as much as a missing one.
constexpr DWORD kSentinel = 0x1C0D;
constexpr uint32_t kBackground = 0x445566, kBrush = 0x00FF00;
// Icon 721 of the test program, 4 x 2, rows top first: red, green, blue and a masked pixel (whose image
// is 112233); white, black, grey, yellow.
constexpr int kMarks = 721;
// Colours are 0xRRGGBB, the way a 32-bit BI_RGB pixel reads as a number, so they compare directly
// with At().
constexpr uint32_t kImage[2][4] = {{0xFF0000, 0x00FF00, 0x0000FF, 0x112233}, {0xFFFFFF, 0x000000, 0x808080, 0xFFFF00}};
constexpr bool kMasked[2][4] = {{false, false, false, true}, {false, false, false, false}};

class IconDrawTest : public testkit::MachineTest {
 protected:
  // Leaves a margin around the largest case, 32 x 32, where stray drawing would show.
  static constexpr int kSide = 40;
  void SetUp() override {
    MachineTest::SetUp();
    BITMAPINFO info{};
    // The negative height puts the top row first in memory, so row y starts at y * kSide; 32-bit
    // rows need no padding.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(bitmap_ && dc_);
    old_ = SelectObject(dc_, bitmap_);
    // The pixels belong to the bitmap, so this pointer is good only until bitmap_ is deleted.
    bits_ = static_cast<uint32_t*>(bits);
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMarks));
    ASSERT_NE(icon_, nullptr);
  }
  void TearDown() override {
    DestroyIcon(icon_);
    // The bitmap must leave the DC first, since GDI does not delete one that is still selected.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
    MachineTest::TearDown();
  }
  void Clear() {
    for (int i = 0; i < kSide * kSide; ++i) bits_[i] = kBackground;
  }
  // Drops the top byte, which carries no colour in this format.
  uint32_t At(int x, int y) const { return bits_[y * kSide + x] & 0xFFFFFF; }

  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
  HICON icon_ = nullptr;
};

TEST_F(IconDrawTest, TheImageLandsAtItsPlaceAndSizeAndItsMaskKeepsWhatIsBelow) {
  HBRUSH green = CreateSolidBrush(RGB(0, 0xFF, 0));
  enum class Show { kBlend, kImage, kMask };
  struct Case {
    const char* what;
    int x, y, cx, cy;
    UINT flags;
    HBRUSH brush;
    int width, height;  // of what lands
    Show show;
  } const cases[] = {
      {"its own size", 3, 2, 0, 0, DI_NORMAL, nullptr, 4, 2, Show::kBlend},
      {"stretched", 1, 1, 8, 6, DI_NORMAL, nullptr, 8, 6, Show::kBlend},
      {"the system size", 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE, nullptr, 32, 32, Show::kBlend},
      {"the image alone", 5, 5, 0, 0, DI_IMAGE, nullptr, 4, 2, Show::kImage},
      {"the mask alone", 5, 5, 0, 0, DI_MASK, nullptr, 4, 2, Show::kMask},
      {"over a brush", 2, 3, 0, 0, DI_NORMAL, green, 4, 2, Show::kBlend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    SetLastError(kSentinel);
    EXPECT_TRUE(DrawIconEx(dc_, c.x, c.y, icon_, c.cx, c.cy, 0, c.brush, c.flags));
    EXPECT_EQ(GetLastError(), kSentinel);
    std::vector<std::string> bad;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        bool in = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
        uint32_t want = kBackground;
        if (in) {
          // Maps a target pixel back to the 4 x 2 source. In the 8 x 6 case, offset (5, 4) gives 5
          // * 4 / 8 = 2 and 4 * 2 / 6 = 1, the grey pixel.
          int ix = (x - c.x) * 4 / c.width, iy = (y - c.y) * 2 / c.height;
          bool masked = kMasked[iy][ix];
          if (c.show == Show::kImage) want = kImage[iy][ix];
          // The mask alone is white where the background would show through and black where the
          // icon is solid.
          if (c.show == Show::kMask) want = masked ? 0xFFFFFF : 0x000000;
          // A masked pixel shows the brush if one was given, otherwise what was there before.
          if (c.show == Show::kBlend) want = masked ? (c.brush ? kBrush : kBackground) : kImage[iy][ix];
        }
        // Collects the coordinates so that a failure lists all wrong pixels of the case at once.
        if (At(x, y) != want) bad.push_back(std::to_string(x) + "," + std::to_string(y));
      }
    EXPECT_EQ(bad, std::vector<std::string>{});
  }
  DeleteObject(green);
}

}  // namespace
