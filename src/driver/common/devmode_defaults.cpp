#include "driver/common/devmode.h"
#include "driver/common/devmode_fields.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/model_tables.h"
#include "driver/common/print_log.h"

namespace {

// Gamma 1.0 and the full reference range: halftoning leaves the image as it is.
constexpr DEVMODE_COLOR_ADJUSTMENT kNeutralColorAdjustment{
    sizeof(DEVMODE_COLOR_ADJUSTMENT), 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};

int PreferredPaperCode() {
  for (const INT16* code = kPaperPreference; *code != -1; ++code)
    if (FindTapeRow(*code) >= 0) return *code;
  return 0;
}

// A die-cut or fixed-length row keeps the label's own length; a continuous tape starts at 106 mm.
void InitCustomLengths(PRIVATE_DEVMODE& dm) {
  ZeroBytes(dm.customLength, sizeof(dm.customLength));
  for (int i = 0; i < GetTapeRowCount(); ++i) {
    bool ownLength = kTapeTable[i].flags & (TAPE_FLAG_DIE_CUT | TAPE_FLAG_FIXED_LENGTH);
    dm.customLength[i] = ownLength ? kTapeTable[i].length : kDefaultCustomLength;
  }
}

}  // namespace

void InitDevModeIdentity(DEVMODE_BUFFER* buffer) {
  if (!buffer) return;
  PRIVATE_DEVMODE& dm = buffer->dm;
  ZeroBytes(dm.identityText, sizeof(dm.identityText));
  CopyBytes(dm.identityText, kIdentityText, sizeof(kIdentityText));
  BYTE* start = reinterpret_cast<BYTE*>(&dm.appMarker);
  ZeroBytes(start, static_cast<SIZE_T>(reinterpret_cast<BYTE*>(dm.customLength) - start));
  dm.cutValue = GetOptionRowValue(kTapeCutTable, kDefaultSettings.tapeCutIndex, 0);
  dm.perUserValue = 1;
}

DEVMODE_BUFFER* InitPaperDefaults(DEVMODE_BUFFER* buffer) {
  if (!buffer) return buffer;
  PRIVATE_DEVMODE& dm = buffer->dm;
  dm.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
  dm.dmPublic.dmPaperSize = static_cast<short>(PreferredPaperCode());
  // A label application's lengths stay as it set them.
  if (dm.appMarker != kAppMarker) {
    InitCustomLengths(dm);
    dm.dmPublic.dmPaperLength = static_cast<short>(GetTapeSize(&dm, FindTapeRow(dm.dmPublic.dmPaperSize)).cy);
  }
  dm.dmPublic.dmCopies = 1;
  StoreDefaults(dm, kModelPaperDefaults);
  dm.mirrorIndex = kDefaultSettings.mirrorIndex;
  dm.autoCutAtEnd = 1;
  dm.priorityFlags &= static_cast<BYTE>(~kPriorityPaper);
  return buffer;
}

void InitGraphicsDefaults(DEVMODE_BUFFER* buffer) {
  if (!buffer) return;
  PRIVATE_DEVMODE& dm = buffer->dm;
  dm.resolutionIndex = kDefaultSettings.resolutionIndex;
  dm.threshold = 128;
  dm.density = kDefaultSettings.density;
  dm.ditherId = kDitherCoarse;
  dm.priorityFlags &= static_cast<BYTE>(~kPriorityGraphics);
  dm.colorAdjustment = kNeutralColorAdjustment;
}

void InitOptionDefaults(DEVMODE_BUFFER* buffer) {
  if (!buffer) return;
  PRIVATE_DEVMODE& dm = buffer->dm;
  dm.tapeCutIndex = kDefaultSettings.tapeCutIndex;
  dm.halfCutIndex = kDefaultSettings.halfCutIndex;
  dm.halfCutContinuousIndex = kDefaultSettings.halfCutContinuousIndex;
  dm.showPreview = kDefaultSettings.showPreview;
  StoreDefaults(dm, kModelOptionDefaults);
  dm.cutLabelShiftWidth = static_cast<INT16>(kDefaultSettings.cutLabelShiftWidth);
  dm.cutLabelShiftLength = static_cast<INT16>(kDefaultSettings.cutLabelShiftLength);
  dm.priorityFlags &= static_cast<BYTE>(~kPriorityOptions);
  dm.confirmTapeWidth = 1;
  ZeroBytes(&dm.installTime, sizeof(dm.installTime));
  dm.usageLogFlag = kUsageLogUnknown;
  dm.confirmSettings = 1;
  dm.speedId = kSpeedHigh;
}

bool BuildPrivateDevModeDefaults(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName) {
  if (!buffer) return false;
  ZeroBytes(buffer, sizeof(*buffer));
  InitDevModeIdentity(buffer);
  InitPaperDefaults(buffer);
  InitGraphicsDefaults(buffer);
  InitOptionDefaults(buffer);
  InitDevModeIdentity(buffer);
  SYSTEMTIME installed{};
  if (ReadInstallTime(printer, &installed)) buffer->dm.installTime = installed;
  buffer->dm.usageLogFlag = QueryUsageLogFlag(printer, kUsageLogRegistryMode);
  // A local printer off USB keeps the flag in its printer data, unknown (-1) included.
  WritePrintLogPrinterValue(printer, buffer->dm.usageLogFlag);
  InitPublicDevMode(buffer, printerName);
  return true;
}

bool BuildDefaultDevMode(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName) {
  if (!BuildPrivateDevModeDefaults(buffer, printer, printerName)) return false;
  SetDevModeSignature(&buffer->dm);
  return true;
}
