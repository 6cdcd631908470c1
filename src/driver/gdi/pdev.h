// The device record that GDI hands back on every call for one printer device context, and the two
// records a label application passes with the private escape.
#pragma once
#include <windows.h>

#include "driver/common/private_devmode.h"

inline constexpr WORD kPdevSignature = 0x8940;
inline constexpr UINT32 kPdevSize = kRecordSizes.pdevSize;
inline constexpr UINT32 kOutputCapacity = 63488;
// The buffered bytes start this far into the output region.
inline constexpr UINT32 kOutputDataOffset = 1024;
inline constexpr UINT32 kOutputRegionSize = 65536;
inline constexpr UINT32 kWorkBufferSize = 262144;
inline constexpr UINT32 kWorkAreaSize = 65536;  // four areas of the work buffer
inline constexpr int kMaxBands = 129;

// Bits of the output state.
inline constexpr DWORD kOutJobOpen = 0x01;
inline constexpr DWORD kOutPageOpen = 0x02;
inline constexpr DWORD kOutWroteSome = 0x04;
inline constexpr DWORD kOutWriteFailed = 0x08;
inline constexpr DWORD kOutPageEndWritten = 0x10;

// Surface kind of a page drawn into an engine-managed band bitmap.
inline constexpr INT32 kSurfaceBandBitmap = 1;

struct ESCAPE_JOB_DATA {
  DWORD flags;
  BYTE previewBlock[524];
  BYTE resultLogBlock[520];
  INT32 cutOverride;
  INT32 halfCutOverride;
  INT32 tapeWidthConfirmOverride;
  BYTE errorLogBlock[524];
  INT32 settingsConfirmOverride;
};
static_assert(sizeof(ESCAPE_JOB_DATA) == 1588);
static_assert(offsetof(ESCAPE_JOB_DATA, resultLogBlock) == 528);
static_assert(offsetof(ESCAPE_JOB_DATA, cutOverride) == 1048);
static_assert(offsetof(ESCAPE_JOB_DATA, errorLogBlock) == 1060);
static_assert(offsetof(ESCAPE_JOB_DATA, settingsConfirmOverride) == 1584);

inline constexpr DWORD kEscPreviewBlock = 0x01;
inline constexpr DWORD kEscResultLogBlock = 0x02;
inline constexpr DWORD kEscCutOverrides = 0x04;
inline constexpr DWORD kEscTapeWidthOverride = 0x08;
inline constexpr DWORD kEscErrorLogBlock = 0x10;
inline constexpr DWORD kEscSettingsOverride = 0x20;
inline constexpr DWORD kEscResultLogBlock2 = 0x10000;

struct ESCAPE_JOB_OVERRIDES {
  DWORD reserved;
  DWORD flags;
  INT32 density;
  INT32 flagByte;
  INT32 halfCutContinuousIndex;
  INT32 speed;
  INT32 preview;
};
static_assert(sizeof(ESCAPE_JOB_OVERRIDES) == 28);

inline constexpr DWORD kOvrDensity = 0x01;
inline constexpr DWORD kOvrFlagByte = 0x02;
inline constexpr DWORD kOvrHalfCutContinuous = 0x04;
inline constexpr DWORD kOvrSpeed = 0x08;
inline constexpr DWORD kOvrPreview = 0x10;

// One band of the page, in dots.
struct BAND_ENTRY {
  INT32 left;
  INT32 top;
  INT32 bandWidth;
  INT32 bandHeight;
  INT32 drawnWidth;
  INT32 drawnHeight;
  INT32 rowBytes;
  INT32 flags;  // bit 0 ordinary band, bit 2 repeated band, bit 3 band loop in progress
};
static_assert(sizeof(BAND_ENTRY) == 32);

// A 1-bit top-down bitmap as the band sender reads it.
struct BITMAP_DESC {
  INT32 pixelMode;  // 0 one bit, 1 eight bits, 2 and 3 24 bits
  BYTE* bits;
  INT32 width;
  INT32 height;
  INT32 rowBytes;   // a multiple of 4
  INT32 lineCount;
};

struct OUTPUT_BUFFER {
  BYTE* region;  // the buffered bytes start kOutputDataOffset into it
  UINT32 capacity;
  UINT32 fill;
  DWORD state;  // kOut*
  DWORD writeError;  // the spooler's last error of the failed write
};

// The fields the driver's parts read and write. The record keeps its pinned size (the spooler-era
// layout) by padding behind them; both signatures and the size are checked at every entry point.
struct PDEV_FIELDS {
  WORD leadingSignature;
  UINT32 size;
  DEVMODE_BUFFER devmode;
  PRIVATE_DEVMODE* dm;
  INT32 orientation;
  INT32 dpiX;
  INT32 dpiY;
  INT32 diagonal;
  INT32 copyCount;
  INT32 surfaceKind;
  HANDLE printer;
  INT32 orientationCopy;
  INT32 pagesStarted;
  INT32 pagesOfJob;
  INT32 pagesEver;
  BAND_ENTRY bands[kMaxBands];
  INT32 bandCount;
  INT32 currentBand;
  BITMAP_DESC bandBitmap;
  BYTE* workBuffer;  // kWorkBufferSize bytes: four kWorkAreaSize areas for the band sender
  OUTPUT_BUFFER out;
  void* pageStoreHead;
  void* pageStoreTail;
  INT32 headerSent;
  ESCAPE_JOB_DATA escapeData;
  ESCAPE_JOB_OVERRIDES escapeOverrides;
};

struct PDEV : PDEV_FIELDS {
  BYTE reserved[kPdevSize - sizeof(PDEV_FIELDS) - 4];
  WORD reservedWord;
  WORD trailingSignature;
};
static_assert(sizeof(PDEV) == kPdevSize);
static_assert(kModelA ? sizeof(PDEV) == 18512 : sizeof(PDEV) == 18496);

// Both signatures and the size; every entry point tests this before using a record.
inline bool IsValidPdev(const PDEV* p) {
  return p && p->leadingSignature == kPdevSignature && p->size == kPdevSize &&
         p->trailingSignature == kPdevSignature;
}
