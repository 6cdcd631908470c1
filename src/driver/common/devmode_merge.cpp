#include <algorithm>
#include <climits>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/devmode_fields.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/model_tables.h"
#include "driver/common/print_log.h"

namespace {

// Settings of the options page that a caller may change, each within its range.
constexpr DEVMODE_FIELD_RULE kOptionRules[] = {
    {DEVMODE_FIELD(mirrorIndex), 0, 1},
    {DEVMODE_FIELD(threshold), 0, 255},
    {DEVMODE_FIELD(density), -3, 3},
    {DEVMODE_FIELD(ditherId), kDitherCoarse, kDitherBlackWhite},
    {DEVMODE_FIELD(tapeCutIndex), 0, 2},
    {DEVMODE_FIELD(halfCutIndex), 0, 1},
    {DEVMODE_FIELD(halfCutContinuousIndex), 0, 1},
    {DEVMODE_FIELD(perUserValue), INT_MIN, INT_MAX},
    {DEVMODE_FIELD(confirmTapeWidth), INT_MIN, INT_MAX},
    {DEVMODE_FIELD(showPreview), 0, 1},
};

// Settings of the paper page, taken after the install time.
constexpr DEVMODE_FIELD_RULE kPaperRules[] = {
    {DEVMODE_FIELD(autoCutAtEnd), 0, 1},
    {DEVMODE_FIELD(confirmSettings), 0, 1},
    {DEVMODE_FIELD(cutLabelShiftWidth), -5, 5},
    {DEVMODE_FIELD(cutLabelShiftLength), -5, 5},
    {DEVMODE_FIELD(priorityFlags), 0, 255},
};

// An application's label length is held to what the printer can feed; its trailing offset to the
// same bound, so that offset and label in lines stay far inside 32 bits at any resolution.
constexpr INT32 kMaxAppOffset = kMaxLabelLength;

bool InLabelRange(INT32 length) { return length >= kMinLabelLength && length <= kMaxLabelLength; }

bool IsDieCutCode(int paperCode) { return IsDieCutRow(FindTapeRow(paperCode)); }

void TakeApplicationFields(PRIVATE_DEVMODE& merged, const PRIVATE_DEVMODE& in) {
  if (in.appMarker != kAppMarker) return;
  const BYTE* first = reinterpret_cast<const BYTE*>(&in.appMarker);
  const BYTE* end = reinterpret_cast<const BYTE*>(in.customLength);
  CopyBytes(&merged.appMarker, first, static_cast<SIZE_T>(end - first));
  merged.appLabelLength = std::clamp(merged.appLabelLength, kMinLabelLength, kMaxLabelLength);
  merged.appOffset = std::clamp(merged.appOffset, 0, kMaxAppOffset);
}

// Model A raises a short length to the minimum, in the caller's DEVMODE as well; model B takes only
// lengths in range.
void TakePaperLength(PRIVATE_DEVMODE& merged, PRIVATE_DEVMODE& in, DEVMODEW* caller) {
  short length = in.dmPublic.dmPaperLength;
  if (kModelA && IsDieCutCode(in.dmPublic.dmPaperSize)) {
    merged.dmPublic.dmPaperLength = length;
    return;
  }
  if (kModelA && length < kMinLabelLength) {
    length = kMinLabelLength;
    caller->dmPaperLength = length;
    in.dmPublic.dmPaperLength = length;
  }
  if (InLabelRange(length)) merged.dmPublic.dmPaperLength = length;
}

void TakePublicFields(PRIVATE_DEVMODE& merged, PRIVATE_DEVMODE& in, DEVMODEW* caller, DWORD flags) {
  const DEVMODEW& pub = in.dmPublic;
  if ((pub.dmFields & DM_ORIENTATION) &&
      (pub.dmOrientation == DMORIENT_PORTRAIT || pub.dmOrientation == DMORIENT_LANDSCAPE))
    merged.dmPublic.dmOrientation = pub.dmOrientation;
  if ((pub.dmFields & DM_PAPERSIZE) && FindTapeRow(pub.dmPaperSize) >= 0) merged.dmPublic.dmPaperSize = pub.dmPaperSize;
  if (pub.dmFields & DM_PAPERLENGTH) TakePaperLength(merged, in, caller);
  bool copiesGiven = !(flags & kMergeCopiesNeedField) || (pub.dmFields & DM_COPIES);
  if (copiesGiven && pub.dmCopies >= 1 && pub.dmCopies <= kMaxCopies) merged.dmPublic.dmCopies = pub.dmCopies;
}

void TakeCustomLengths(PRIVATE_DEVMODE& merged, const PRIVATE_DEVMODE& in) {
  int rows = std::min(GetTapeRowCount(), kCustomLengthEntries);
  for (int i = 0; i < rows; ++i) {
    if ((kModelA && IsDieCutRow(i)) || InLabelRange(in.customLength[i])) merged.customLength[i] = in.customLength[i];
  }
  if (in.dmPublic.dmFields & DM_PAPERLENGTH) {
    int row = FindTapeRow(merged.dmPublic.dmPaperSize);
    if (row >= 0 && row < kCustomLengthEntries && !(kModelA && IsDieCutRow(row)))
      merged.customLength[row] = merged.dmPublic.dmPaperLength;
  }
  // A label application's length applies to every tape it may print on.
  if (in.appMarker == kAppMarker && in.dmPublic.dmPaperLength == merged.dmPublic.dmPaperLength) {
    for (int i = 0; i < rows; ++i)
      if (!(kModelA && IsDieCutRow(i))) merged.customLength[i] = merged.dmPublic.dmPaperLength;
  }
}

// A re-installed printer has a new install time: an old DEVMODE's usage-log flag no longer counts.
void TakeInstallTime(PRIVATE_DEVMODE& merged, const PRIVATE_DEVMODE& in, HANDLE printer) {
  SYSTEMTIME installed{};
  if (!ReadInstallTime(printer, &installed)) return;
  if (std::memcmp(&installed, &in.installTime, sizeof(installed)) != 0) {
    merged.installTime = installed;
    merged.usageLogFlag = QueryUsageLogFlag(printer, kUsageLogPrinterDataMode);
    return;
  }
  merged.installTime = in.installTime;
  if (in.usageLogFlag >= -1 && in.usageLogFlag <= 1) merged.usageLogFlag = in.usageLogFlag;
}

void TakeSpeed(PRIVATE_DEVMODE& merged, const PRIVATE_DEVMODE& in) {
  if (std::find(kSpeedIds.begin(), kSpeedIds.end(), in.speedId) != kSpeedIds.end()) merged.speedId = in.speedId;
}

// The stored copy's public fields and lengths, each outside its range, take the default's value.
void KeepStoredPaperInRange(PRIVATE_DEVMODE& dm, const PRIVATE_DEVMODE& d) {
  DEVMODEW& pub = dm.dmPublic;
  if (pub.dmOrientation != DMORIENT_PORTRAIT && pub.dmOrientation != DMORIENT_LANDSCAPE)
    pub.dmOrientation = d.dmPublic.dmOrientation;
  if (FindTapeRow(pub.dmPaperSize) < 0) pub.dmPaperSize = d.dmPublic.dmPaperSize;
  if (pub.dmCopies < 1 || pub.dmCopies > kMaxCopies) pub.dmCopies = d.dmPublic.dmCopies;
  int rows = std::min(GetTapeRowCount(), kCustomLengthEntries);
  for (int i = 0; i < kCustomLengthEntries; ++i) {
    if (i >= rows) dm.customLength[i] = 0;
    else if (!(kModelA && IsDieCutRow(i)) && !InLabelRange(dm.customLength[i])) dm.customLength[i] = d.customLength[i];
  }
  int row = FindTapeRow(pub.dmPaperSize);
  if (!(kModelA && IsDieCutRow(row)) && !InLabelRange(pub.dmPaperLength))
    pub.dmPaperLength = static_cast<short>(GetTapeSize(&dm, row).cy);
  if (dm.appMarker == kAppMarker) {
    dm.appLabelLength = std::clamp(dm.appLabelLength, kMinLabelLength, kMaxLabelLength);
    dm.appOffset = std::clamp(dm.appOffset, 0, kMaxAppOffset);
  }
}

}  // namespace

void KeepStoredDevModeInRange(PRIVATE_DEVMODE* dm) {
  if (!dm) return;
  // The defaults without their printer steps: the fallback of every field.
  GlobalBlock<DEVMODE_BUFFER> defaults = AllocGlobalBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER));
  if (!defaults) return;
  InitDevModeIdentity(defaults.get());
  InitPaperDefaults(defaults.get());
  InitGraphicsDefaults(defaults.get());
  InitOptionDefaults(defaults.get());
  const PRIVATE_DEVMODE& d = defaults->dm;
  KeepStoredPaperInRange(*dm, d);
  KeepInRange(*dm, d, kOptionRules);
  KeepInRange(*dm, d, kModelOptionRules);
  KeepInRange(*dm, d, kPaperRules);
  KeepInRange(*dm, d, kModelPaperRules);
  if (std::find(kSpeedIds.begin(), kSpeedIds.end(), dm->speedId) == kSpeedIds.end()) dm->speedId = d.speedId;
  if (dm->usageLogFlag < -1 || dm->usageLogFlag > 1) dm->usageLogFlag = d.usageLogFlag;
}

void MergeDevMode(DEVMODE_BUFFER* merged, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName, DWORD check) {
  MergeDevModeEx(merged, caller, printer, printerName, check, 0);
}

void MergeDevModeEx(DEVMODE_BUFFER* merged, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName, DWORD check,
                    DWORD flags) {
  if (!merged || !caller || check != 0) return;
  // The whole record is read below: only a caller whose own sizes say it has all of it.
  if (caller->dmSize != kPublicDevModeSize || caller->dmDriverExtra != kPrivateDevModeSize) return;
  PRIVATE_DEVMODE in;
  CopyBytes(&in, caller, sizeof(in));
  PRIVATE_DEVMODE& out = merged->dm;
  TakeApplicationFields(out, in);
  TakePublicFields(out, in, caller, flags);
  TakeCustomLengths(out, in);
  TakeInRange(out, in, kOptionRules);
  TakeInRange(out, in, kModelOptionRules);
  TakeInstallTime(out, in, printer);
  TakeInRange(out, in, kPaperRules);
  TakeSpeed(out, in);
  TakeInRange(out, in, kModelPaperRules);
  out.signature = in.signature;
  InitPublicDevMode(merged, printerName);
}

bool ReadAndMergeDevMode(DEVMODE_BUFFER* out, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName) {
  GlobalBlock<DEVMODE_BUFFER> block = AllocGlobalBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER));
  if (!block) return false;
  DEVMODE_BUFFER* buffer = block.get();
  ReadPrinterDevMode(buffer, printer, printerName);
  if (caller) {
    DWORD check = CheckDevModeHeader(caller, printerName) & DevModeFaultMask();
    MergeDevMode(buffer, caller, printer, printerName, check);
  }
  if (out) CopyDevModeBuffer(out, buffer);
  return true;
}
