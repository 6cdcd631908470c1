// The engine's paths: what the GDI front builds from MoveTo/LineTo/PolyBezierTo/CloseFigure and hands
// to a driver as a PATHOBJ. Coordinates are device space in 28.4 fixed point (FIX).
#pragma once
#include <winddi.h>

#include <memory>
#include <vector>

namespace winplat::engine {

// A flattened Bézier never strays further than this from the true curve, in FIX units (a quarter pixel).
inline constexpr double kFlattenTolerance = 4.0;

// One figure with its Béziers replaced by line segments.
struct Polyline {
  std::vector<POINTFIX> points;
  bool closed = false;
};

class WINPLAT_EXPORT EnginePath {
 public:
  EnginePath();
  ~EnginePath();
  EnginePath(const EnginePath&) = delete;
  EnginePath& operator=(const EnginePath&) = delete;

  // Starts a new figure; a figure without a segment is dropped, as GDI drops a lone move.
  void MoveTo(POINTFIX p);
  void LineTo(POINTFIX p);
  void BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end);
  // Closes the current figure; the next segment starts a new one at the figure's start point.
  void CloseFigure();

  PATHOBJ* get();
  // Every figure, Béziers flattened within kFlattenTolerance.
  std::vector<Polyline> Flatten() const;

  // The path behind a PATHOBJ the engine made; nullptr for any other pointer.
  static EnginePath* From(const PATHOBJ* po);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Appends the points of the cubic Bézier p0..p3 after p0 (p3 last), within kFlattenTolerance.
WINPLAT_EXPORT void FlattenBezier(POINTFIX p0, POINTFIX p1, POINTFIX p2, POINTFIX p3, std::vector<POINTFIX>& out);

}  // namespace winplat::engine
