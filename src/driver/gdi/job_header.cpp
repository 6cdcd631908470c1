#include "driver/gdi/job_header.h"

#include <cstring>

#include "driver/common/model_tables.h"
#include "driver/gdi/model_fields.h"
#include "driver/gdi/spool_buffer.h"

namespace {

// Offsets of the header; model B ends after the mirror byte.
enum : int {
  kHdrTapeWidth = 8, kHdrDpi = 9, kHdrCopies = 11, kHdrTapeConfirm = 13, kHdrPerUser = 14, kHdrPreview = 18,
  kHdrOrientation = 19, kHdrLengthMm = 20, kHdrPaper = 23, kHdrAutoCut = 25, kHdrEscFlags = 26,
  kHdrBlockBytes = 30, kHdrUsageLog = 32, kHdrAppName = 33, kHdrAppSubName = 97, kHdrAppBlock = 129,
  kHdrSettingsConfirm = 2178, kHdrSpeed = 2179, kHdrFlagByte = 2180, kHdrCut = 2181, kHdrHalfCut = 2182,
  kHdrDensity = 2183, kHdrMirror = 2184, kHdrCatchPrint = 2185, kHdrWinder = 2187,
};
constexpr int kChecksumAt = kJobHeaderSize - 2;

void Put16(BYTE* at, UINT32 v) {
  at[0] = static_cast<BYTE>(v);
  at[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* at, UINT32 v) {
  Put16(at, v);
  Put16(at + 2, v >> 16);
}
void PutText(BYTE* at, const char16_t* text) {
  for (ptrdiff_t i = 0; text[i]; ++i) Put16(at + 2 * i, text[i]);
}

int HeaderDpi(const PRIVATE_DEVMODE* dm) {
  int dpi = GetDpi(dm->resolutionIndex);
  return dpi < 0 ? GetDpi(kDefaultSettings.resolutionIndex) : dpi;
}

INT32 LabelLengthTenthMm(const PRIVATE_DEVMODE* dm, int row) {
  return IsMarked(dm) ? dm->appLabelLength : GetTapeSize(dm, row).cy;
}

BYTE SpeedByte(PrintSpeed s) { return s == PrintSpeed::kHigh ? 1 : s == PrintSpeed::kMedium ? 3 : 2; }

// Only rows 0 and 1 of the mirror table are choices; its end row is no mirror.
bool Mirror(const PRIVATE_DEVMODE* dm) {
  return (dm->mirrorIndex == 0 || dm->mirrorIndex == 1) && kMirrorTable[dm->mirrorIndex].value == 1;
}

void PutJobFields(const PDEV* p, const JOB_CHOICES& c, BYTE* h) {
  const PRIVATE_DEVMODE* dm = p->dm;
  const ESCAPE_JOB_DATA& esc = p->escapeData;
  h[kHdrTapeWidth] = static_cast<BYTE>(kTapeTable[c.tapeRow].width / 10);
  Put16(h + kHdrDpi, static_cast<UINT32>(HeaderDpi(dm)));
  Put16(h + kHdrCopies, static_cast<UINT16>(dm->dmPublic.dmCopies));
  bool confirm = esc.flags & kEscTapeWidthOverride ? esc.tapeWidthConfirmOverride != 0 : dm->confirmTapeWidth != 0;
  h[kHdrTapeConfirm] = confirm;
  if (confirm) Put32(h + kHdrPerUser, static_cast<UINT32>(dm->perUserValue));
  h[kHdrPreview] = p->escapeOverrides.flags & kOvrPreview ? p->escapeOverrides.preview != 0 : dm->showPreview != 0;
  h[kHdrOrientation] = static_cast<BYTE>(dm->dmPublic.dmOrientation);
  Put16(h + kHdrLengthMm, static_cast<UINT32>((LabelLengthTenthMm(dm, c.tapeRow) + 5) / 10));
  Put16(h + kHdrPaper, static_cast<UINT16>(dm->dmPublic.dmPaperSize));
  h[kHdrAutoCut] = c.marked ? (dm->appFlags & kAppFlagAutoCutOffset) != 0 : dm->autoCutAtEnd != 0;
}

void PutEscapeFields(const PDEV* p, BYTE* h) {
  DWORD f = p->escapeData.flags;
  Put32(h + kHdrEscFlags, f);
  UINT32 blocks = (f & kEscPreviewBlock ? 524 : 0) + (f & (kEscResultLogBlock | kEscResultLogBlock2) ? 520 : 0) +
                  (f & kEscErrorLogBlock ? 524 : 0);
  Put16(h + kHdrBlockBytes, blocks);
  h[kHdrUsageLog] = static_cast<BYTE>(p->dm->usageLogFlag);
}

void PutApplicationFields(const PRIVATE_DEVMODE* dm, bool marked, BYTE* h) {
  if (marked) {
    std::memcpy(h + kHdrAppName, dm->appName, 64);
    std::memcpy(h + kHdrAppSubName, dm->appSubName, 32);
    std::memcpy(h + kHdrAppBlock, dm->appBlock, 2048);
  } else {
    PutText(h + kHdrAppName, u"Other");
    PutText(h + kHdrAppSubName, u"1");
  }
}

void PutSettingFields(const PDEV* p, const JOB_CHOICES& c, BYTE* h) {
  const PRIVATE_DEVMODE* dm = p->dm;
  const ESCAPE_JOB_DATA& esc = p->escapeData;
  h[kHdrSettingsConfirm] =
      esc.flags & kEscSettingsOverride ? esc.settingsConfirmOverride != 0 : dm->confirmSettings != 0;
  h[kHdrSpeed] = SpeedByte(c.speed);
  h[kHdrFlagByte] = c.flagByte;
  h[kHdrCut] = static_cast<BYTE>(c.cutValue);
  h[kHdrHalfCut] = static_cast<BYTE>(c.halfCutValue);
  h[kHdrDensity] = static_cast<BYTE>(c.density + 10);
  h[kHdrMirror] = Mirror(dm);
  if constexpr (kModelA) {
    h[kHdrCatchPrint] = CatchPrintActive(*dm);
    h[kHdrWinder] = ReverseForWinder(*dm);
  }
}

void WriteEscapeBlocks(PDEV* p) {
  const ESCAPE_JOB_DATA& esc = p->escapeData;
  if (esc.flags & kEscPreviewBlock) WriteSpoolData(p, esc.previewBlock, sizeof esc.previewBlock);
  if (esc.flags & (kEscResultLogBlock | kEscResultLogBlock2))
    WriteSpoolData(p, esc.resultLogBlock, sizeof esc.resultLogBlock);
  if (esc.flags & kEscErrorLogBlock) WriteSpoolData(p, esc.errorLogBlock, sizeof esc.errorLogBlock);
}

}  // namespace

void BuildJobHeader(const PDEV* p, const JOB_CHOICES& c, BYTE* h) {
  std::memset(h, 0, kJobHeaderSize);
  h[0] = 0x1B;
  h[1] = 0x7B;
  h[2] = static_cast<BYTE>(kJobHeaderSize - 3);
  h[3] = 0x7B;
  h[6] = 'S';
  h[7] = 'T';
  PutJobFields(p, c, h);
  PutEscapeFields(p, h);
  PutApplicationFields(p->dm, c.marked, h);
  PutSettingFields(p, c, h);
  BYTE sum = 0x7B;
  for (int i = 4; i < kChecksumAt; ++i) sum = static_cast<BYTE>(sum + h[i]);
  h[kChecksumAt] = sum;
  h[kChecksumAt + 1] = 0x7D;
}

void SendJobHeader(PDEV* p) {
  if (p->pagesOfJob > 1) return;
  JOB_CHOICES c = ComputeJobChoices(p);
  BYTE header[kJobHeaderSize];
  BuildJobHeader(p, c, header);
  WriteSpoolData(p, header, sizeof header);
  WriteEscapeBlocks(p);
  BYTE packets[128];
  int n = BuildSettingPackets(p, c, packets);
  WriteSpoolData(p, packets, static_cast<DWORD>(n));
  p->headerSent = 1;
}
