#include "driver/gdi/band_extent.h"

#include <algorithm>
#include <utility>

#include "driver/gdi/document_state.h"
#include "driver/gdi/surface_layout.h"

namespace {

// Bands that run against the page's usual direction: from its right edge, from its bottom edge.
constexpr INT32 kBandsFromRight = 34;
constexpr INT32 kBandsFromBottom = 33;

bool Odd(INT32 code) { return code & 1; }

bool WhiteAt(const BYTE* line, int dot) { return (line[dot / 8] >> (7 - dot % 8)) & 1; }

RECTL ToBand(const RECTL& r, INT32 code, INT32 width, INT32 height) {
  if (code == kBandsDownPage) return r;
  if (Odd(code)) return RECTL{width - 1 - r.right, height - 1 - r.bottom, width - 1 - r.left, height - 1 - r.top};
  if (r.left >= r.right || r.top >= r.bottom) return RECTL{};
  return RECTL{height - 1 - r.bottom, r.left, height - 1 - r.top, r.right};
}

const RECT_LIST_ITEM* Item(const PDEV* p, int item) {
  if (!p->drawn.items || item < 1 || item > p->drawn.count) return nullptr;
  return &p->drawn.items[item - 1];
}

INT64 LeadingEdge(const PDEV* p, const RECTL& r) {
  INT32 code = p->profile.orientationCode;
  if (code == kBandsFromRight) return static_cast<INT64>(p->bandLayout.pageWidth) - r.right;
  if (code == kBandsFromBottom) return static_cast<INT64>(p->bandLayout.pageHeight) - r.bottom;
  return Odd(code) ? r.top : r.left;
}

}  // namespace

void NarrowSpan(DOT_SPAN* span, const BYTE* line, int direction) {
  if (!span || !line || span->count <= 0) return;
  span->left = std::clamp(span->left, 0, span->count);
  span->right = std::clamp(span->right, span->left, span->count);
  auto white = [&](int d) { return WhiteAt(line, direction ? span->count - 1 - d : d); };
  while (span->left < span->right && white(span->left)) ++span->left;
  while (span->right > span->left && white(span->right - 1)) --span->right;
}

RECTL ExtentToBand(const PDEV* p) {
  BAND_ENTRY band = CurrentBandEntry(p);
  return ToBand(p->drawn.extent, p->profile.orientationCode, band.bandWidth, band.bandHeight);
}

INT32 ListItemToBand(const PDEV* p, int item, RECTL* out) {
  if (item == 0) return p->drawn.count;
  const RECT_LIST_ITEM* it = Item(p, item);
  if (!it || !out) return FALSE;
  BAND_ENTRY band = CurrentBandEntry(p);
  bool onePage = p->bandCount == 1;
  *out = ToBand(it->rect, p->profile.orientationCode, onePage ? p->bandLayout.pageWidth : band.bandWidth,
                onePage ? p->bandLayout.pageHeight : band.bandHeight);
  return TRUE;
}

INT32 GetListItem(const PDEV* p, int item, RECTL* rect, UINT16* value) {
  if (item == 0) return p->drawn.count;
  const RECT_LIST_ITEM* it = Item(p, item);
  if (!it) return FALSE;
  if (rect) *rect = it->rect;
  if (value) *value = it->value;
  return TRUE;
}

void SortRectList(PDEV* p) {
  RECT_LIST_ITEM* items = p->drawn.items;
  const int n = items ? p->drawn.count : 0;
  for (int i = 0; i + 1 < n; ++i) {
    int least = i;
    for (int j = i + 1; j < n; ++j)
      if (LeadingEdge(p, items[j].rect) < LeadingEdge(p, items[least].rect)) least = j;
    if (least != i) std::swap(items[i], items[least]);
  }
}
