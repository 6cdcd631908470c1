// The cut, half-cut, speed and override decisions shared by the job header and the setting packets.
#include "driver/common/model_tables.h"
#include "driver/gdi/job_header.h"

namespace {

// A paper code without a row falls back to the model's default tape.
int TapeRowOf(const PRIVATE_DEVMODE* dm) {
  int row = FindTapeRow(dm->dmPublic.dmPaperSize);
  for (int i = 0; row < 0 && kPaperPreference[i] != -1; ++i) row = FindTapeRow(kPaperPreference[i]);
  return row < 0 ? 0 : row;
}

int OptionValue(const OPTION_TABLE* table, int index, int defaultIndex) {
  return GetOptionRowValue(table, index, GetOptionRowValue(table, defaultIndex, 0));
}

int CutValue(const PDEV* p) {
  int v = OptionValue(kTapeCutTable, p->dm->tapeCutIndex, kDefaultSettings.tapeCutIndex);
  if (p->escapeData.flags & kEscCutOverrides) {
    int o = p->escapeData.cutOverride;
    if (o >= 1 && o <= 3) v = o - 1;
  }
  return v;
}

int HalfCutValue(const PDEV* p) {
  int v = OptionValue(kHalfCutTable, p->dm->halfCutIndex, kDefaultSettings.halfCutIndex);
  if (p->escapeData.flags & kEscCutOverrides) {
    int o = p->escapeData.halfCutOverride;
    if (o == 1 || o == 2) v = o - 1;
  }
  return v;
}

// Die-cut labels (and rows that fix their length) have no backing to half cut into.
bool HalfCutGranted(const PDEV* p, int row, int halfCut, bool marked) {
  if constexpr (kModelA) {
    if (kTapeTable[row].flags & (TAPE_FLAG_DIE_CUT | TAPE_FLAG_FIXED_LENGTH)) return false;
  }
  bool appRefuses = !(p->escapeData.flags & kEscCutOverrides) && marked && p->dm->appHalfCutMode == 1;
  return halfCut == 0 && !appRefuses;
}

PrintSpeed SpeedOfId(INT32 id) {
  if (id == kSpeedHigh) return PrintSpeed::kHigh;
  if (kModelA && id == kSpeedMedium) return PrintSpeed::kMedium;
  return PrintSpeed::kLow;
}

INT32 OverrideSpeedId(INT32 o) {
  if (o == 3) return kSpeedLow;
  if (kModelA && o == 2) return kSpeedMedium;
  return kSpeedHigh;
}

PrintSpeed Speed(PDEV* p, bool marked) {
  if (p->escapeOverrides.flags & kOvrSpeed) p->dm->speedId = OverrideSpeedId(p->escapeOverrides.speed);
  PrintSpeed s = SpeedOfId(p->dm->speedId);
  if (marked && p->dm->speedId != kSpeedLow) {
    if (kModelA && (p->dm->appFlags & kAppFlagMediumSpeed)) s = PrintSpeed::kMedium;
    if (p->dm->appFlags & kAppFlagLowSpeed) s = PrintSpeed::kLow;
  }
  return s;
}

int HalfCutContinuous(const PDEV* p) {
  int index = p->escapeOverrides.flags & kOvrHalfCutContinuous ? p->escapeOverrides.halfCutContinuousIndex
                                                                : p->dm->halfCutContinuousIndex;
  return OptionValue(kHalfCutContinuousTable, index, kDefaultSettings.halfCutContinuousIndex);
}

}  // namespace

bool IsMarked(const PRIVATE_DEVMODE* dm) { return dm->appMarker == kAppMarker; }

JOB_CHOICES ComputeJobChoices(PDEV* p) {
  JOB_CHOICES c{};
  c.marked = IsMarked(p->dm);
  c.tapeRow = TapeRowOf(p->dm);
  c.cutValue = CutValue(p);
  c.halfCutValue = HalfCutValue(p);
  c.halfCutGranted = HalfCutGranted(p, c.tapeRow, c.halfCutValue, c.marked);
  c.halfCutContinuous = HalfCutContinuous(p);
  c.speed = Speed(p, c.marked);
  c.flagByte = p->escapeOverrides.flags & kOvrFlagByte ? static_cast<BYTE>(p->escapeOverrides.flagByte)
                                                       : p->dm->priorityFlags;
  c.density = p->escapeOverrides.flags & kOvrDensity ? p->escapeOverrides.density : p->dm->density;
  return c;
}
