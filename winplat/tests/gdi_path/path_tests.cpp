// Engine paths as drivers see them: PATHOBJ records, flags, bounds, and Bézier flattening.
#include <winddi.h>

#include <cmath>
#include <vector>

#include "canvas.h"
#include "gdi/engine_path.h"
#include "testkit/machine_test.h"

namespace {

using PathObjTest = testkit::MachineTest;
using gdi_path_test::Fx;
using winplat::engine::EnginePath;

// Builds paths with EnginePath and reads them back through the PATHOBJ calls a driver uses, then
// measures FlattenBezier against the exact cubic. The enumeration tests drain a path into a list
// of Record copies and compare flags and points exactly, in 28.4 fixed point. The flattening test
// works on bare points and needs no path object.
struct Record {
  FLONG flags;
  std::vector<POINTFIX> points;
};

// Rewinds first, so one path can be read repeatedly. The cap of 20 ends the loop if the
// enumeration keeps delivering points without finishing.
std::vector<Record> records_of(PATHOBJ* po) {
  std::vector<Record> out;
  PATHOBJ_vEnumStart(po);
  PATHDATA pd{};
  for (BOOL more = TRUE; more && out.size() < 20;) {
    more = PATHOBJ_bEnum(po, &pd);
    // The last record arrives together with FALSE, so pd is used before the loop tests more.
    if (pd.count) out.push_back({pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
  }
  return out;
}

bool same(const std::vector<POINTFIX>& a, const std::vector<POINTFIX>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(PathObjTest, RecordsSplitLinesFromBeziersAndMarkSubpaths) {
  EnginePath path;
  path.MoveTo(Fx(1, 1));
  path.LineTo(Fx(5, 1));
  path.BezierTo(Fx(6, 1), Fx(7, 2), Fx(7, 3));
  path.LineTo(Fx(1, 3));
  path.CloseFigure();
  path.MoveTo(Fx(10, 10));  // a lone move makes no figure
  path.MoveTo(Fx(20, 20));
  path.BezierTo(Fx(21, 20), Fx(22.5, 21), Fx(22, 22));
  PATHOBJ* po = path.get();

  // Two lines and two Béziers make 4; counting the moves or the closing edge would give more.
  EXPECT_EQ(po->cCurves, 4u);
  EXPECT_EQ(po->fl & (PO_BEZIERS | PO_ALL_INTEGERS), FLONG(PO_BEZIERS));  // 22.5 is not an integer

  auto recs = records_of(po);
  ASSERT_EQ(recs.size(), 4u);
  // A record that continues a figure holds only new points: the Bézier record starts from (5, 1),
  // the end of the record before it, and does not repeat it.
  struct Want {
    FLONG flags;
    std::vector<POINTFIX> points;
  } want[] = {
      {PD_BEGINSUBPATH | PD_RESETSTYLE, {Fx(1, 1), Fx(5, 1)}},
      {PD_BEZIERS, {Fx(6, 1), Fx(7, 2), Fx(7, 3)}},
      {PD_ENDSUBPATH | PD_CLOSEFIGURE, {Fx(1, 3)}},
      {PD_BEGINSUBPATH | PD_RESETSTYLE | PD_ENDSUBPATH | PD_BEZIERS,
       {Fx(20, 20), Fx(21, 20), Fx(22.5, 21), Fx(22, 22)}},
  };
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].flags, want[i].flags) << "record " << i;
    EXPECT_TRUE(same(recs[i].points, want[i].points)) << "record " << i;
  }

  RECTFX bounds{};
  PATHOBJ_vGetBounds(po, &bounds);
  EXPECT_EQ(bounds.xLeft, 16);
  EXPECT_EQ(bounds.yTop, 16);
  // The right bound is a control point, 22.5 * 16 = 360. The curve itself turns back before
  // reaching it, so the bounds enclose the control points and not just the drawn curve.
  EXPECT_EQ(bounds.xRight, FIX(22.5 * 16));
  EXPECT_EQ(bounds.yBottom, 22 * 16);
}

TEST_F(PathObjTest, EnumerationRestartsAndRefusesForeignPaths) {
  EnginePath path;
  path.MoveTo(Fx(0, 0));
  path.LineTo(Fx(3, 0));
  EXPECT_EQ(path.get()->fl & PO_ALL_INTEGERS, FLONG(PO_ALL_INTEGERS));
  EXPECT_EQ(records_of(path.get()).size(), 1u);
  // A second full read finds the record again only if PATHOBJ_vEnumStart rewinds.
  EXPECT_EQ(records_of(path.get()).size(), 1u);

  PATHOBJ foreign{};
  PATHDATA pd{};
  SetLastError(0);
  EXPECT_FALSE(PATHOBJ_bEnum(&foreign, &pd));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Distance from q to the segment a-b, in FIX units.
double to_segment(double qx, double qy, POINTFIX a, POINTFIX b) {
  double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  // Clamping keeps the nearest point on the segment: for a (0, 0), b (16, 0) and q (24, 0), t is
  // 1.5, becomes 1, and the distance is 8. Coinciding ends give len2 0 and would divide by zero,
  // so t is 0 there.
  double t = len2 ? std::clamp(((qx - a.x) * dx + (qy - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(qx - (a.x + t * dx), qy - (a.y + t * dy));
}

TEST_F(PathObjTest, FlattenedBeziersStayWithinTheTolerance) {
  struct Curve {
    const char* name;
    POINTFIX p[4];
  } curves[] = {
      {"arc", {Fx(0, 0), Fx(0, 55), Fx(45, 100), Fx(100, 100)}},
      {"s-curve", {Fx(0, 0), Fx(300, 0), Fx(-200, 120), Fx(100, 120)}},
      {"cusp", {Fx(0, 0), Fx(200, 200), Fx(0, 200), Fx(200, 0)}},
      {"loop", {Fx(0, 0), Fx(400, 300), Fx(-300, 300), Fx(100, 0)}},
      {"tiny", {Fx(5, 5), Fx(5.25, 5.5), Fx(5.75, 5.5), Fx(6, 5)}},
      {"label-long", {Fx(0, 0), Fx(5000, -300), Fx(9000, 600), Fx(14000, 0)}},
  };
  for (const auto& c : curves) {
    std::vector<POINTFIX> line{c.p[0]};
    winplat::engine::FlattenBezier(c.p[0], c.p[1], c.p[2], c.p[3], line);
    // The end must match exactly, not just within the tolerance, or the next segment of a figure
    // would not join.
    EXPECT_EQ(line.back().x, c.p[3].x) << c.name;
    EXPECT_EQ(line.back().y, c.p[3].y) << c.name;
    double worst = 0;
    for (int i = 0; i <= 2000; ++i) {  // every point of the true curve is near the polyline
      double t = i / 2000.0, u = 1 - t;
      double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
      double x = 0, y = 0;
      for (int k = 0; k < 4; ++k) x += w[k] * c.p[k].x, y += w[k] * c.p[k].y;
      // With fewer than two points in line there is no segment to measure, best stays huge and the
      // tolerance check fails.
      double best = 1e18;
      for (size_t s = 1; s < line.size(); ++s) best = std::min(best, to_segment(x, y, line[s - 1], line[s]));
      worst = std::max(worst, best);
    }
    EXPECT_LE(worst, winplat::engine::kFlattenTolerance) << c.name << " with " << line.size() << " points";
  }
}

}  // namespace
