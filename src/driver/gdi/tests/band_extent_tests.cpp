// Span narrowing and the drawn extents in band coordinates, against references written from their
// definitions, with hand-worked rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "driver/gdi/band_extent.h"
#include "gdi_test_support.h"

namespace {

bool operator==(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECTL& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}

TEST(MODEL_SUITE(NarrowSpan), MatchesTheFirstAndLastDotOfRandomLines) {
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    int count = 1 + static_cast<int>(rng() % 70);
    std::vector<BYTE> line((count + 7) / 8 + 1, 0xFF);
    int dots = static_cast<int>(rng() % 4);
    for (int i = 0; i < dots; ++i) {
      int d = static_cast<int>(rng() % count);
      line[d / 8] &= static_cast<BYTE>(~(0x80 >> (d % 8)));
    }
    int left = static_cast<int>(rng() % (count + 1));
    int right = left + static_cast<int>(rng() % (count - left + 1));
    for (int direction : {0, 1}) {
      auto black = [&](int d) {
        int at = direction ? count - 1 - d : d;
        return !((line[at / 8] >> (7 - at % 8)) & 1);
      };
      int first = right, last = -1;
      for (int d = left; d < right; ++d)
        if (black(d)) first = std::min(first, d), last = d;
      DOT_SPAN want = last < 0 ? DOT_SPAN{count, right, right} : DOT_SPAN{count, first, last + 1};
      DOT_SPAN span{count, left, right};
      NarrowSpan(&span, line.data(), direction);
      ASSERT_EQ(span.left, want.left) << round << " direction " << direction;
      ASSERT_EQ(span.right, want.right) << round << " direction " << direction;
      ASSERT_EQ(span.count, count);
    }
  }
}

TEST(MODEL_SUITE(NarrowSpan), HandWorkedLines) {
  const BYTE line[2] = {0xFF, 0xEF};  // 16 dots, dot 11 not white
  DOT_SPAN fromStart{16, 0, 16}, fromEnd{16, 0, 16}, empty{0, 3, 9}, past{16, 2, 40};
  NarrowSpan(&fromStart, line, 0);
  NarrowSpan(&fromEnd, line, 1);
  NarrowSpan(&empty, line, 0);
  NarrowSpan(&past, line, 0);
  EXPECT_EQ(fromStart.left, 11);
  EXPECT_EQ(fromStart.right, 12);
  EXPECT_EQ(fromEnd.left, 4);  // dot 11 is the fifth from the end
  EXPECT_EQ(fromEnd.right, 5);
  EXPECT_EQ(empty.left, 3);
  EXPECT_EQ(empty.right, 9);
  EXPECT_EQ(past.left, 11);  // the span is cut to the line before it is read
  EXPECT_EQ(past.right, 12);
}

// A record with one band entry of 100 x 40 dots on a page of 300 x 40, and a rectangle list.
class ExtentRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(p_.get(), 0, sizeof(PDEV));
    p_->bandCount = 3;
    p_->currentBand = 1;
    p_->bands[1] = BAND_ENTRY{100, 0, 100, 40, 100, 40, 16, 1};
    p_->bandLayout.pageWidth = 300;
    p_->bandLayout.pageHeight = 40;
    p_->drawn.items = items_;
    p_->drawn.count = 3;
    p_->drawn.capacity = 3;
  }
  std::unique_ptr<PDEV> p_ = std::make_unique<PDEV>();
  RECT_LIST_ITEM items_[3] = {
      {{50, 4, 60, 9}, 7},
      {{10, 20, 200, 30}, 8},
      {{120, 1, 130, 2}, 9},
  };
};
using MODEL_SUITE(BandExtent) = ExtentRecord;

TEST_F(MODEL_SUITE(BandExtent), ExtentTurnsWithTheOrientationCode) {
  struct Case {
    INT32 code;
    RECTL extent, want;
  };
  const Case cases[] = {
      {17, {10, 5, 30, 8}, {10, 5, 30, 8}},
      {19, {10, 5, 30, 8}, {69, 31, 89, 34}},  // x -> 99 - x, y -> 39 - y
      {18, {10, 5, 30, 8}, {31, 10, 34, 30}},  // x -> 39 - y, y -> x
      {34, {10, 5, 30, 8}, {31, 10, 34, 30}},
      {18, {10, 5, 10, 8}, {0, 0, 0, 0}},      // empty: nothing to turn
      {17, {10, 5, 10, 8}, {10, 5, 10, 8}},
  };
  for (const Case& c : cases) {
    p_->profile.orientationCode = c.code;
    p_->drawn.extent = c.extent;
    RECTL got = ExtentToBand(p_.get());
    EXPECT_TRUE(got == c.want) << c.code << " " << Show(got);
  }
}

TEST_F(MODEL_SUITE(BandExtent), ListItemsAgainstTheBandOrThePage) {
  p_->profile.orientationCode = 19;
  RECTL r{};
  EXPECT_EQ(ListItemToBand(p_.get(), 0, &r), 3);
  EXPECT_EQ(ListItemToBand(p_.get(), 1, &r), TRUE);
  EXPECT_TRUE(r == (RECTL{39, 30, 49, 35})) << Show(r);  // against the 100 x 40 band
  p_->bandCount = 1;
  EXPECT_EQ(ListItemToBand(p_.get(), 1, &r), TRUE);
  EXPECT_TRUE(r == (RECTL{239, 30, 249, 35})) << Show(r);  // against the 300 x 40 page
  EXPECT_EQ(ListItemToBand(p_.get(), 4, &r), FALSE);
  EXPECT_EQ(ListItemToBand(p_.get(), -1, &r), FALSE);

  UINT16 value = 0;
  EXPECT_EQ(GetListItem(p_.get(), 0, &r, &value), 3);
  EXPECT_EQ(GetListItem(p_.get(), 3, &r, &value), TRUE);
  EXPECT_TRUE(r == (RECTL{120, 1, 130, 2}));
  EXPECT_EQ(value, 9);
  EXPECT_EQ(GetListItem(p_.get(), 4, &r, &value), FALSE);
}

TEST_F(MODEL_SUITE(BandExtent), SortOrdersByTheLeadingEdge) {
  struct Case {
    INT32 code;
    std::vector<UINT16> order;  // values after the sort
  };
  const Case cases[] = {
      {18, {8, 7, 9}},  // left 10, 50, 120
      {17, {9, 7, 8}},  // top 1, 4, 20
      {34, {8, 9, 7}},  // 300 - right: 100, 170, 240
      {33, {8, 7, 9}},  // 40 - bottom: 10, 31, 38
  };
  for (const Case& c : cases) {
    RECT_LIST_ITEM fresh[3] = {{{50, 4, 60, 9}, 7}, {{10, 20, 200, 30}, 8}, {{120, 1, 130, 2}, 9}};
    std::copy(std::begin(fresh), std::end(fresh), items_);
    p_->profile.orientationCode = c.code;
    SortRectList(p_.get());
    std::vector<UINT16> got;
    for (const RECT_LIST_ITEM& it : items_) got.push_back(it.value);
    EXPECT_EQ(got, c.order) << c.code;
  }
}

TEST_F(MODEL_SUITE(BandExtent), SortOfRandomListsKeepsTheItemsInEdgeOrder) {
  std::mt19937 rng(3);
  std::vector<RECT_LIST_ITEM> list(40);
  p_->drawn.items = list.data();
  p_->drawn.count = static_cast<INT32>(list.size());
  for (INT32 code : {17, 18, 33, 34}) {
    for (size_t i = 0; i < list.size(); ++i) {
      LONG x = static_cast<LONG>(rng() % 300), y = static_cast<LONG>(rng() % 40);
      list[i] = RECT_LIST_ITEM{{x, y, x + 1 + static_cast<LONG>(rng() % 10), y + 1}, static_cast<UINT16>(i)};
    }
    std::vector<RECT_LIST_ITEM> before = list;
    p_->profile.orientationCode = code;
    SortRectList(p_.get());
    auto edge = [&](const RECT_LIST_ITEM& it) {
      const RECTL& r = it.rect;
      return code == 34 ? 300 - r.right : code == 33 ? 40 - r.bottom : code == 17 ? r.top : r.left;
    };
    for (size_t i = 1; i < list.size(); ++i) ASSERT_LE(edge(list[i - 1]), edge(list[i])) << code << " " << i;
    // The same items, each with its own value.
    std::vector<bool> seen(list.size());
    for (const RECT_LIST_ITEM& it : list) {
      ASSERT_TRUE(before[it.value].rect == it.rect);
      seen[it.value] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), static_cast<long>(list.size()));
  }
}

}  // namespace
