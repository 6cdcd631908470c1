#include <algorithm>

#include "driver/common/devmode.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/model_tables.h"

namespace {

// dmDeviceName: the printer name up to its first comma, at most 31 characters, zero-padded.
void SetDeviceName(DEVMODEW& pub, LPCWSTR printerName) {
  for (int i = 0; printerName && i < CCHDEVICENAME - 1 && printerName[i] && printerName[i] != u','; ++i)
    pub.dmDeviceName[i] = printerName[i];
}

void SetForm(DEVMODEW& pub, const PRIVATE_DEVMODE& dm) {
  int row = FindTapeRow(pub.dmPaperSize);
  SIZE size = GetTapeSize(&dm, row);
  pub.dmPaperLength = static_cast<short>(size.cy);
  pub.dmPaperWidth = static_cast<short>(size.cx);
  TABLE_NAME name{};
  GetTapeName(row, name);
  std::copy_n(name, CCHFORMNAME - 1, pub.dmFormName);
}

}  // namespace

void InitPublicDevMode(DEVMODE_BUFFER* buffer, LPCWSTR printerName) {
  if (!buffer) return;
  PRIVATE_DEVMODE& dm = buffer->dm;
  DEVMODEW& pub = dm.dmPublic;
  short orientation = pub.dmOrientation, paperSize = pub.dmPaperSize, copies = pub.dmCopies;
  ZeroBytes(&pub, sizeof(pub));
  SetDeviceName(pub, printerName);
  pub.dmSpecVersion = kDevModeSpecVersion;
  pub.dmDriverVersion = kDevModeDriverVersion;
  pub.dmSize = kPublicDevModeSize;
  pub.dmDriverExtra = kPrivateDevModeSize;
  pub.dmFields = kDriverDevModeFields;
  pub.dmOrientation = orientation;
  pub.dmPaperSize = paperSize;
  pub.dmCopies = copies;
  SetForm(pub, dm);
  pub.dmScale = 100;
  pub.dmDefaultSource = 0;
  pub.dmPrintQuality = static_cast<short>(GetDpi(dm.resolutionIndex));
  pub.dmYResolution = pub.dmPrintQuality;
  pub.dmColor = DMCOLOR_MONOCHROME;
  pub.dmDuplex = DMDUP_SIMPLEX;
  pub.dmTTOption = DMTT_BITMAP;
  pub.dmCollate = DMCOLLATE_FALSE;
  pub.dmNup = DMNUP_ONEUP;
}
