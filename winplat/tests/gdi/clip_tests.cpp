// CLIPOBJ enumeration: region form, directions, the count limit and the caller's buffer size.
#include <winddi.h>
#include <winplat/gdi_control.h>

#include <vector>

#include "testkit/machine_test.h"

namespace {

using ClipTest = testkit::MachineTest;

bool same(const RECTL& a, const RECTL& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

testing::AssertionResult SameRects(const std::vector<RECTL>& expected, const std::vector<RECTL>& actual) {
  bool equal = expected.size() == actual.size();
  for (size_t i = 0; equal && i < expected.size(); ++i) equal = same(expected[i], actual[i]);
  if (equal) return testing::AssertionSuccess();
  auto text = [](const std::vector<RECTL>& rs) {
    std::string s;
    for (const auto& r : rs)
      s += "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "} ";
    return s;
  };
  return testing::AssertionFailure() << "expected " << text(expected) << "\n  actual " << text(actual);
}

// Every rectangle of an enumeration with a buffer of `room` rectangles; also counts the TRUE returns.
std::vector<RECTL> enumerate(CLIPOBJ* co, ULONG direction, ULONG room, int* more_calls = nullptr) {
  CLIPOBJ_cEnumStart(co, TRUE, CT_RECTANGLES, direction, 0);
  std::vector<ULONG> buffer(1 + room * 4);
  std::vector<RECTL> out;
  int more = 0;
  for (int guard = 0; guard < 100; ++guard) {
    BOOL again = CLIPOBJ_bEnum(co, ULONG(buffer.size() * sizeof(ULONG)), buffer.data());
    auto* e = reinterpret_cast<ENUMRECTS*>(buffer.data());
    EXPECT_LE(e->c, room);
    const RECTL* rects = reinterpret_cast<const RECTL*>(buffer.data() + 1);
    out.insert(out.end(), rects, rects + e->c);
    if (!again) break;
    ++more;
  }
  if (more_calls) *more_calls = more;
  return out;
}

// Two boxes side by side over a full-width bar.
const std::vector<RECTL> kShape = {{0, 0, 10, 10}, {20, 0, 30, 10}, {0, 10, 30, 20}};

TEST_F(ClipTest, RegionIsEnumeratedInTheRequestedDirection) {
  auto clip = winplat::EngineClip::Region(kShape);
  CLIPOBJ* co = clip.get();
  EXPECT_EQ(co->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(co->iFComplexity, FC_RECT4);
  EXPECT_EQ(co->iMode, TC_RECTANGLES);
  EXPECT_TRUE(same(co->rclBounds, RECTL{0, 0, 30, 20}));
  const RECTL a{0, 0, 10, 10}, b{20, 0, 30, 10}, c{0, 10, 30, 20};
  struct {
    ULONG direction;
    std::vector<RECTL> order;
  } const cases[] = {{CD_RIGHTDOWN, {a, b, c}},
                     {CD_LEFTDOWN, {b, a, c}},
                     {CD_RIGHTUP, {c, a, b}},
                     {CD_LEFTUP, {c, b, a}},
                     {CD_ANY, {a, b, c}}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.direction);
    EXPECT_TRUE(SameRects(t.order, enumerate(co, t.direction, 8)));
  }
}

TEST_F(ClipTest, OverlapsMergeAndEqualBandsJoin) {
  struct {
    std::vector<RECTL> given;
    std::vector<RECTL> region;
    BYTE complexity;
  } const cases[] = {
      {{{0, 0, 10, 10}, {5, 0, 15, 10}}, {{0, 0, 15, 10}}, DC_RECT},
      {{{0, 0, 10, 5}, {0, 5, 10, 10}}, {{0, 0, 10, 10}}, DC_RECT},
      {{{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}, DC_COMPLEX},
      {{{0, 0, 0, 10}, {3, 3, 4, 2}, {1, 1, 2, 2}}, {{1, 1, 2, 2}}, DC_RECT},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    auto clip = winplat::EngineClip::Region(cases[i].given);
    EXPECT_TRUE(SameRects(cases[i].region, clip.rects()));
    EXPECT_EQ(clip.get()->iDComplexity, cases[i].complexity);
  }
}

TEST_F(ClipTest, CountIsReturnedOnlyWithinTheLimit) {
  auto clip = winplat::EngineClip::Region(kShape);
  struct {
    ULONG limit;
    ULONG result;
  } const cases[] = {{3, 3}, {100, 3}, {2, 0xFFFFFFFF}, {0, 0xFFFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, c.limit), c.result);
}

TEST_F(ClipTest, SmallBuffersReceiveTheRectanglesInTurns) {
  std::vector<RECTL> strips;
  for (LONG i = 0; i < 5; ++i) strips.push_back(RECTL{0, 2 * i, 4 + i, 2 * i + 1});  // five bands
  auto clip = winplat::EngineClip::Region(strips);
  struct {
    ULONG room;
    int more_calls;
  } const cases[] = {{1, 4}, {2, 2}, {4, 1}, {5, 0}, {9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    int more = -1;
    EXPECT_TRUE(SameRects(strips, enumerate(clip.get(), CD_RIGHTDOWN, c.room, &more)));
    EXPECT_EQ(more, c.more_calls);
  }
  // A buffer without room for one rectangle gets none and learns that more remain.
  CLIPOBJ_cEnumStart(clip.get(), TRUE, CT_RECTANGLES, CD_ANY, 0);
  ULONG tiny[2] = {99, 0};
  EXPECT_TRUE(CLIPOBJ_bEnum(clip.get(), sizeof tiny, tiny));
  EXPECT_EQ(tiny[0], 0u);
}

TEST_F(ClipTest, TrivialAndSingleRectangleClipsEnumerateTheirBounds) {
  const RECTL page{0, 0, 448, 1000}, box{10, 20, 30, 40};
  auto trivial = winplat::EngineClip::Trivial(page);
  auto rect = winplat::EngineClip::Rect(box);
  EXPECT_EQ(trivial.get()->iDComplexity, DC_TRIVIAL);
  EXPECT_EQ(rect.get()->iDComplexity, DC_RECT);
  EXPECT_EQ(rect.get()->iFComplexity, FC_RECT);
  EXPECT_TRUE(same(rect.get()->rclBounds, box));
  EXPECT_TRUE(SameRects({page}, enumerate(trivial.get(), CD_ANY, 4)));
  EXPECT_TRUE(SameRects({box}, enumerate(rect.get(), CD_LEFTUP, 4)));
  EXPECT_NE(trivial.get()->iUniq, rect.get()->iUniq);
  CLIPOBJ foreign{};
  EXPECT_EQ(CLIPOBJ_cEnumStart(&foreign, TRUE, CT_RECTANGLES, CD_ANY, 10), 0xFFFFFFFFu);
  ULONG buffer[5] = {7, 7, 7, 7, 7};
  EXPECT_FALSE(CLIPOBJ_bEnum(&foreign, sizeof buffer, buffer));
  EXPECT_EQ(buffer[0], 0u);  // no rectangles, and the count says so
}

}  // namespace
