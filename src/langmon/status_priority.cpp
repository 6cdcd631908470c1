/*
 * Ranks error codes by their position in one table and pairs the warnings that can be hidden with
 * their mask bits. Both tables are static, so the spans handed out stay valid.
 */
#include "langmon/status_priority.h"

namespace status {
namespace {

// The row order is the ranking: moving a row changes which error wins.
constexpr PriorityRow kPriority[] = {
    {80, false}, {81, false}, {82, false}, {83, false},                            // cutter units
    {1, false},  {48, false}, {21, false}, {68, false}, {33, false}, {84, false},  // mechanics, covers
    {6, false},                                                                    // no cartridge
    {88, false}, {89, false}, {69, false}, {94, false}, {95, false}, {66, false},  // tape and winder
    {85, false}, {86, false}, {96, false}, {87, false}, {36, false},               //
    {64, false},                                                                   // data error
    {67, true},                                                                    // label position
    {35, false}, {92, false}, {32, false}, {34, false},                            // power, stop
};

constexpr SuppressionRow kSuppression[] = {
    {kCodeLowTemperature, kSuppressLowTemperature},
    {kCodeLabelJam, kSuppressLabelJam},
    {kCodeLabelCut, kSuppressLabelCut},
};

}  // namespace

std::span<const PriorityRow> PriorityList() { return kPriority; }

int PriorityRank(BYTE code) {
  for (size_t i = 0; i < std::size(kPriority); ++i)
    if (kPriority[i].code == code) return static_cast<int>(i);
  return -1;
}

bool RanksAbove(BYTE code, BYTE other) {
  // Code 6 has rank 10, so it is above 66 (rank 16) but not above 33 (rank 8). It is also above
  // the unlisted 0, while an unlisted `code` is above nothing.
  int mine = PriorityRank(code), theirs = PriorityRank(other);
  return mine >= 0 && (theirs < 0 || mine < theirs);
}

std::span<const SuppressionRow> SuppressionTable() { return kSuppression; }

}  // namespace status
