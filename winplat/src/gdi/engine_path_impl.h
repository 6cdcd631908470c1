// The stored form of an engine path: figures of runs, each run one PATHDATA record.
#pragma once
#include <vector>

#include "gdi/engine_path.h"

namespace winplat::engine {

struct PathRun {
  bool bezier = false;
  std::vector<POINTFIX> points;  // a figure's first run starts with the figure's start point
};

struct PathFigure {
  std::vector<PathRun> runs;
  bool closed = false;
};

struct EnginePath::Impl {
  PATHOBJ po{};
  std::vector<PathFigure> figures;
  POINTFIX current{0, 0};
  POINTFIX start{0, 0};
  bool open = false;                     // the last figure takes further segments
  size_t next_figure = 0, next_run = 0;  // enumeration position
};

}  // namespace winplat::engine
