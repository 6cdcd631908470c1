#include "gdi/engine_blt_clip.h"

#include "gdi/engine_pixels.h"

namespace winplat::engine {

std::vector<RECTL> ClipRects(CLIPOBJ* clip, const RECTL& area, ULONG direction) {
  std::vector<RECTL> out;
  auto keep = [&](const RECTL& r) {
    RECTL c = Intersect(r, area);
    if (!IsEmpty(c)) out.push_back(c);
  };
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    keep(area);
  } else if (clip->iDComplexity == DC_RECT) {
    keep(clip->rclBounds);
  } else {
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, direction, 0);
    struct {
      ULONG c;
      RECTL arcl[16];
    } batch;
    BOOL more;
    do {
      batch.c = 0;  // a clip object the engine does not know enumerates nothing
      more = CLIPOBJ_bEnum(clip, sizeof(batch), reinterpret_cast<ULONG*>(&batch));
      for (ULONG i = 0; i < batch.c && i < 16; ++i) keep(batch.arcl[i]);
    } while (more);
  }
  return out;
}

}  // namespace winplat::engine
