// GDI objects and DC state: selection returns what was selected, stock objects survive DeleteObject,
// selected bitmaps cannot be deleted, regions combine, SaveDC/RestoreDC bring state back.
#include <windows.h>
#include <wingdi.h>

#include "testkit/machine_test.h"

namespace {

class ObjectTest : public testkit::MachineTest {};

TEST_F(ObjectTest, SelectObjectReturnsThePreviousObjectStartingWithTheDefaults) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HBRUSH brush = CreateHatchBrush(HS_CROSS, RGB(4, 5, 6));
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  LOGPEN lp{};
  ASSERT_EQ(GetObjectW(pen, sizeof lp, &lp), int(sizeof lp));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  LOGBRUSH lb{};
  ASSERT_EQ(GetObjectW(brush, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(nullptr, pen), nullptr);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
}

TEST_F(ObjectTest, StockObjectsOutliveDeleteObject) {
  for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
    SCOPED_TRACE(i);
    HGDIOBJ stock = GetStockObject(i);
    ASSERT_NE(stock, nullptr);
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_NE(GetObjectType(stock), 0u);
    EXPECT_EQ(GetStockObject(i), stock);
  }
}

TEST_F(ObjectTest, ABitmapLivesInOneMemoryDcAndCannotBeDeletedThere) {
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ original = SelectObject(a, bm);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(GetObjectType(original), DWORD(OBJ_BITMAP));
  EXPECT_EQ(SelectObject(b, bm), nullptr);
  EXPECT_FALSE(DeleteObject(bm));
  EXPECT_EQ(SelectObject(a, original), bm);
  EXPECT_NE(SelectObject(b, bm), nullptr);
  SelectObject(b, original);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bm, sizeof info, &info), int(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmWidthBytes, 2);  // device bitmaps have WORD-aligned rows
  EXPECT_TRUE(DeleteObject(bm));
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(ObjectTest, CombineRgnGivesTheResultingRegionType) {
  struct {
    int mode;
    RECT second;
    int type;
    RECT box;
  } cases[] = {
      {RGN_AND, {5, 5, 15, 15}, SIMPLEREGION, {5, 5, 10, 10}},
      {RGN_AND, {20, 20, 30, 30}, NULLREGION, {0, 0, 0, 0}},
      {RGN_OR, {20, 20, 30, 30}, COMPLEXREGION, {0, 0, 30, 30}},
      {RGN_OR, {0, 10, 10, 20}, SIMPLEREGION, {0, 0, 10, 20}},
      {RGN_DIFF, {5, 0, 10, 10}, SIMPLEREGION, {0, 0, 5, 10}},
      {RGN_XOR, {0, 0, 10, 10}, NULLREGION, {0, 0, 0, 0}},
      {RGN_XOR, {5, 5, 15, 15}, COMPLEXREGION, {0, 0, 15, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgnIndirect(&c.second), out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.type);
    RECT box{};
    EXPECT_EQ(GetRgnBox(out, &box), c.type);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.top, c.box.top);
    EXPECT_EQ(box.right, c.box.right);
    EXPECT_EQ(box.bottom, c.box.bottom);
    for (HRGN r : {a, b, out}) DeleteObject(r);
  }
  EXPECT_EQ(CombineRgn(nullptr, nullptr, nullptr, RGN_OR), ERROR);
}

TEST_F(ObjectTest, RestoreDCBringsBackTheSavedStateAndSelection) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
  SetTextColor(dc, RGB(1, 1, 1));
  EXPECT_EQ(SaveDC(dc), 1);
  SelectObject(dc, pen);
  SetTextColor(dc, RGB(2, 2, 2));
  SetBkMode(dc, TRANSPARENT);
  IntersectClipRect(dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(dc), 2);
  EXPECT_TRUE(RestoreDC(dc, -2));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(RestoreDC(dc, 1));  // dropped with the newer states
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(SetStretchBltMode(dc, HALFTONE), BLACKONWHITE);
  EXPECT_EQ(SetMapMode(dc, 2), 0);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(pen));
}

}  // namespace
