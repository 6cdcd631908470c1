#include "driver/gdi/halftone_patterns.h"

#include <cstring>

namespace {

// An 8-row pattern is repeated into the 16x16 cell: row i fills rows i and i + 8, both bytes.
void Repeat8(BYTE* pattern, int row, BYTE b) {
  for (ptrdiff_t r : {row, row + 8}) pattern[2 * r] = pattern[2 * r + 1] = b;
}

void FromThreshold(BYTE* pattern, int level, const BYTE* data) {
  std::memset(pattern, level >= data[0] ? 0xFF : 0x00, kHalftoneCellBytes);
}

void FromLevelRows(BYTE* pattern, int level, const BYTE* data) {
  for (int i = 0; i < 8; ++i) Repeat8(pattern, i, data[(level & ~7) + i]);
}

void FromLevelTable(BYTE* pattern, int level, const BYTE* data) {
  // The table's last group still has black dots; full white must print nothing.
  if (level == 255) {
    std::memset(pattern, 0xFF, kHalftoneCellBytes);
    return;
  }
  FromLevelRows(pattern, level, data);
}

void FromMatrix8(BYTE* pattern, int level, const BYTE* data) {
  for (int r = 0; r < 8; ++r) {
    BYTE b = 0;
    for (int c = 0; c < 8; ++c)
      if (level >= data[r * 8 + c]) b |= static_cast<BYTE>(0x80 >> c);
    Repeat8(pattern, r, b);
  }
}

void FromMatrix16(BYTE* pattern, int level, const BYTE* data) {
  std::memset(pattern, 0, kHalftoneCellBytes);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c)
      if (level >= data[r * 16 + c]) pattern[2 * r + c / 8] |= static_cast<BYTE>(0x80 >> (c % 8));
}

struct Builder {
  INT32 type;
  void (*build)(BYTE*, int, const BYTE*);
};
constexpr Builder kBuilders[] = {
    {kHalftoneThreshold, FromThreshold}, {kHalftoneLevelTable, FromLevelTable},
    {kHalftoneLevelRows, FromLevelRows}, {kHalftoneMatrix8, FromMatrix8},
    {kHalftoneMatrix16, FromMatrix16},
};

constexpr int kCellSides[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

}  // namespace

void BuildHalftonePattern(BYTE* pattern, int level, const BYTE* data, INT32 type) {
  level = level < 0 ? 0 : level > 255 ? 255 : level;
  for (const Builder& b : kBuilders) {
    if (b.type == type) {
      b.build(pattern, level, data);
      return;
    }
  }
  std::memset(pattern, 0, kHalftoneCellBytes);
}

void BuildHalftoneTable(std::span<BYTE> table, const BYTE* data, INT32 type) {
  for (int level = 0; level < kHalftoneLevels && (level + 1) * kHalftoneCellBytes <= int(table.size()); ++level)
    BuildHalftonePattern(table.data() + static_cast<ptrdiff_t>(level) * kHalftoneCellBytes, level, data, type);
}

int HalftoneCellSide(ULONG patternSizeCode) {
  return patternSizeCode < 16 ? kCellSides[patternSizeCode] : 0;
}
