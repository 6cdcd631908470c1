// Engine paths: building them, and PATHOBJ_vEnumStart / PATHOBJ_bEnum / PATHOBJ_vGetBounds.
#include "base/api_edge.h"
#include "gdi/engine_path.h"

#include <algorithm>

#include "gdi/engine_live_records.h"
#include "gdi/engine_path_impl.h"

namespace winplat::engine {
namespace {

LiveRecords<PATHOBJ, EnginePath>& live() {
  static auto* r = new LiveRecords<PATHOBJ, EnginePath>;
  return *r;
}

bool integral(POINTFIX p) { return (p.x & (FIX_ONE - 1)) == 0 && (p.y & (FIX_ONE - 1)) == 0; }

// Keeps PATHOBJ.fl and cCurves in step with a segment just added.
void count_segment(EnginePath::Impl& d, bool bezier, std::initializer_list<POINTFIX> points) {
  d.po.cCurves += 1;
  if (bezier) d.po.fl |= PO_BEZIERS;
  for (auto p : points)
    if (!integral(p)) d.po.fl &= ~FLONG(PO_ALL_INTEGERS);
}

PathRun& run_for(EnginePath::Impl& d, bool bezier) {
  if (!d.open) {
    d.figures.push_back({});
    d.open = true;
    d.start = d.current;
    if (!integral(d.current)) d.po.fl &= ~FLONG(PO_ALL_INTEGERS);
  }
  auto& runs = d.figures.back().runs;
  if (runs.empty() || runs.back().bezier != bezier) {
    runs.push_back({bezier, {}});
    if (runs.size() == 1) runs.back().points.push_back(d.start);
  }
  return runs.back();
}

}  // namespace

EnginePath::EnginePath() : impl_(std::make_unique<Impl>()) {
  impl_->po.fl = PO_ALL_INTEGERS;
  live().add(&impl_->po, this);
}

EnginePath::~EnginePath() { live().remove(&impl_->po); }

EnginePath* EnginePath::From(const PATHOBJ* po) { return po ? live().find(po) : nullptr; }

PATHOBJ* EnginePath::get() { return &impl_->po; }

void EnginePath::MoveTo(POINTFIX p) {
  impl_->open = false;
  impl_->current = p;
}

void EnginePath::LineTo(POINTFIX p) {
  run_for(*impl_, false).points.push_back(p);
  count_segment(*impl_, false, {p});
  impl_->current = p;
}

void EnginePath::BezierTo(POINTFIX c1, POINTFIX c2, POINTFIX end) {
  auto& run = run_for(*impl_, true);
  run.points.insert(run.points.end(), {c1, c2, end});
  count_segment(*impl_, true, {c1, c2, end});
  impl_->current = end;
}

void EnginePath::CloseFigure() {
  if (!impl_->open) return;
  impl_->figures.back().closed = true;
  impl_->open = false;
  impl_->current = impl_->start;
}

std::vector<Polyline> EnginePath::Flatten() const {
  std::vector<Polyline> out;
  for (const auto& f : impl_->figures) {
    Polyline line{{}, f.closed};
    for (const auto& run : f.runs) {
      size_t i = 0;
      if (line.points.empty()) line.points.push_back(run.points[i++]);
      if (!run.bezier) {
        line.points.insert(line.points.end(), run.points.begin() + long(i), run.points.end());
        continue;
      }
      for (; i + 3 <= run.points.size(); i += 3)
        FlattenBezier(line.points.back(), run.points[i], run.points[i + 1], run.points[i + 2], line.points);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace winplat::engine

using winplat::engine::EnginePath;

void WINAPI PATHOBJ_vEnumStart(PATHOBJ* ppo) {
  winplat::edge::run("PATHOBJ_vEnumStart", [&] {
  if (auto* p = EnginePath::From(ppo)) p->impl().next_figure = p->impl().next_run = 0;
  });
}

BOOL WINAPI PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd) {
  return winplat::edge::call("PATHOBJ_bEnum", FALSE, [&]() -> BOOL {
  auto* p = EnginePath::From(ppo);
  if (!p || !ppd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& d = p->impl();
  if (d.next_figure >= d.figures.size()) {
    *ppd = PATHDATA{0, 0, nullptr};
    return FALSE;
  }
  const auto& fig = d.figures[d.next_figure];
  auto& run = fig.runs[d.next_run];
  ppd->flags = run.bezier ? PD_BEZIERS : 0;
  if (d.next_run == 0) ppd->flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
  if (++d.next_run == fig.runs.size()) {
    ppd->flags |= PD_ENDSUBPATH | (fig.closed ? PD_CLOSEFIGURE : 0);
    ++d.next_figure;
    d.next_run = 0;
  }
  ppd->count = ULONG(run.points.size());
  ppd->pptfx = const_cast<POINTFIX*>(run.points.data());
  return d.next_figure < d.figures.size();
  });
}

void WINAPI PATHOBJ_vGetBounds(PATHOBJ* ppo, PRECTFX prectfx) {
  winplat::edge::run("PATHOBJ_vGetBounds", [&] {
  auto* p = EnginePath::From(ppo);
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  if (!p) return;
  bool first = true;
  for (const auto& f : p->impl().figures)
    for (const auto& run : f.runs)
      for (auto pt : run.points) {
        if (first) *prectfx = RECTFX{pt.x, pt.y, pt.x, pt.y};
        first = false;
        prectfx->xLeft = std::min(prectfx->xLeft, pt.x);
        prectfx->yTop = std::min(prectfx->yTop, pt.y);
        prectfx->xRight = std::max(prectfx->xRight, pt.x);
        prectfx->yBottom = std::max(prectfx->yBottom, pt.y);
      }
  });
}
