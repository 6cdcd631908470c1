// The device record that GDI hands back on every call for one printer device context, and the two
// records a label application passes with the private escape.
#pragma once
#include <winddi.h>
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
inline constexpr int kWorkRegionSlots = 11;
inline constexpr int kWorkBufferSlots = 5;
inline constexpr int kNameChars = 260;
inline constexpr int kPaletteSlots = 256;
inline constexpr int kHalftonePatternBytes = 1024;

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

// A 1-bit top-down bitmap as the band sender reads it; also the scratch bitmap description.
struct BITMAP_DESC {
  INT32 pixelMode;  // 0 one bit, 1 eight bits, 2 and 3 24 bits
  BYTE* bits;
  INT32 width;
  INT32 height;
  INT32 rowBytes;  // a multiple of 4
  INT32 lineCount;
};

// A dithering method: its type and the pattern data the type reads.
struct HALFTONE_METHOD {
  INT32 type;
  BYTE pattern[kHalftonePatternBytes];
};
static_assert(sizeof(HALFTONE_METHOD) == 1028);

// What GDI's halftoning needs to know about the device's colours.
struct COLOR_BLOCK {
  INT32 kind;
  INT32 patternSize;  // HT_PATSIZE_*
  INT32 pelsDpi;
  COLORINFO colorInfo;
};
static_assert(sizeof(COLOR_BLOCK) == 132);

// The page for one orientation; lengths in 0.1 mm, then the same in dots.
struct PAGE_GEOMETRY {
  INT32 paperWidth;
  INT32 paperHeight;
  INT32 printableWidth;
  INT32 printableHeight;
  INT32 paperWidthDots;
  INT32 paperHeightDots;
  INT32 printableWidthDots;
  INT32 printableHeightDots;
  INT32 leftMarginDots;
  INT32 topMarginDots;
};
static_assert(sizeof(PAGE_GEOMETRY) == 40);

struct BANDING_PROFILE {
  INT32 minBands;
  INT32 maxBands;
  INT32 widthAlignBytes;
  INT32 heightAlignLines;
  INT32 orientationCode;  // bit 0: bands are horizontal strips stacked down the page
  INT32 bandLoopFlags;
  INT32 pageRepeatCount;
  INT32 profileFlags;  // bit 0 mark for banding with one band, bit 1 round the band width up
  INT32 repeatLimit1;
  INT32 repeatLimit2;
};
static_assert(sizeof(BANDING_PROFILE) == 40);

struct BAND_LAYOUT {
  INT32 bandWidth;
  INT32 bandHeight;
  INT32 rowBytes;
  INT32 rowBits;
  INT32 bandHeight2;
  INT32 originX;
  INT32 originY;
  INT32 alignedPageWidth;
  INT32 alignedPageHeight;
  INT32 pageWidth;
  INT32 pageHeight;
  INT32 rowBytes2;
  INT32 reserved;
};
static_assert(sizeof(BAND_LAYOUT) == 52);

// One allocation cut into regions: halftone tables A and B, a reserved area, the output region.
struct WORK_BLOCK {
  BYTE* block;
  BYTE* regions[kWorkRegionSlots];
  UINT32 sizes[kWorkRegionSlots];
};

struct OUTPUT_BUFFER {
  BYTE* region;  // the buffered bytes start kOutputDataOffset into it
  UINT32 capacity;
  UINT32 fill;
  DWORD state;       // kOut*
  DWORD writeError;  // the spooler's last error of the failed write; lives in the record's alignment gap
};
static_assert(sizeof(OUTPUT_BUFFER) == 24);

// The band bitmap as the band layout chose it.
struct BAND_BITMAP_DESC {
  INT32 pixelMode;
  INT32 width;
  INT32 height;
  INT32 rowBytes;
  INT32 lineCount;
};
static_assert(sizeof(BAND_BITMAP_DESC) == 20);

struct BAND_LOOP {
  INT32 passesPerPage;
  INT32 passesLeft;
  INT32 pageRepeatsDone;
  INT32 bandRepeat1;
  INT32 bandRepeat2;
  INT32 repeatPending;
};

// One rectangle of the drawn-extent list with the value recorded beside it.
struct RECT_LIST_ITEM {
  RECTL rect;
  UINT16 value;
};
static_assert(sizeof(RECT_LIST_ITEM) == 20 && offsetof(RECT_LIST_ITEM, value) == 16);

// The driver records no drawn extents; the slots stay zero.
struct DRAWN_EXTENT {
  RECTL extent;
  RECT_LIST_ITEM* items;
  INT32 count;
  INT32 capacity;
};

struct BAND_SURFACE {
  SURFOBJ* so;  // locked for the record's life on the surface
  HBITMAP bitmap;
};

// The fields the driver's parts read and write, in the record's fixed order. The record keeps its
// pinned size by padding behind them; both signatures and the size are checked at every entry point.
struct PDEV_FIELDS {
  WORD leadingSignature;
  UINT32 size;
  DEVMODE_BUFFER devmode;  // the merged DEVMODE and the 4 bytes of "Private DevMode"
  PRIVATE_DEVMODE* dm;     // &devmode.dm
  INT32 orientation;
  INT32 dpiX;
  INT32 dpiY;
  INT32 diagonal;
  HALFTONE_METHOD halftoneA;
  HALFTONE_METHOD halftoneB;
  COLOR_BLOCK colorBlock;
  COLORADJUSTMENT colorAdjustment;
  INT32 copyCount;
  UINT32 outputCapacity;
  INT32 surfaceKind;
  INT32 pixelMode;
  DWORD featureFlags;
  DWORD featureFlags2;
  DWORD pageStoreFlags;
  UINT32 pageStoreBlockSize;
  INT32 rectListLength;
  INT32 brushMode;
  UINT32 workBufferPlan[kWorkBufferSlots];  // the sizes the surface allocates
  WCHAR printerName[kNameChars];
  WCHAR logicalAddress[kNameChars];
  WCHAR documentName[kNameChars];
  DWORD jobId;
  // Three equal copies: [0] answers GDIINFO, [1] is what the band layout cuts; the 16-byte scratch
  // record follows the three once and stays zero.
  PAGE_GEOMETRY geometry[3];
  BYTE geometryScratch[16];
  BANDING_PROFILE profile;
  LOGFONTW defaultFont;
  LOGFONTW varFont;
  LOGFONTW fixFont;
  INT32 deviceFontCount;
  DWORD textFlags;
  HANDLE printer;
  HDEV hdev;
  HPALETTE palette;
  HSURF deviceSurface;
  PDEV_FIELDS* self;
  UINT32 paletteCount;
  ULONG paletteEntries[kPaletteSlots];
  INT32 orientationCopy;
  INT32 pagesStarted;
  INT32 pagesOfJob;
  INT32 pagesEver;
  BAND_LAYOUT bandLayout;
  BAND_ENTRY bands[kMaxBands];
  INT32 bandCount;
  INT32 currentBand;
  POINTL bandOrigin;
  INT32 banded;
  INT32 dpiXCopy;
  INT32 dpiYCopy;
  INT32 diagonalCopy;
  INT32 copyCountCopy;
  WORK_BLOCK work;
  OUTPUT_BUFFER out;
  BYTE* workBuffers[kWorkBufferSlots];
  UINT32 workBufferSizes[kWorkBufferSlots];
  BAND_BITMAP_DESC bandBitmap;
  HALFTONE_METHOD halftonePatterns[2];
  COLOR_BLOCK gdiColorBlock;
  COLORADJUSTMENT gdiColorAdjustment;
  BAND_LOOP bandLoop;
  INT32 pixelModeIs0;
  INT32 pixelModeIs1;
  INT32 pixelModeAbove1;
  DRAWN_EXTENT drawn;
  void* pageStoreHead;
  void* pageStoreTail;
  BAND_SURFACE bandSurface;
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
  return p && p->leadingSignature == kPdevSignature && p->size == kPdevSize && p->trailingSignature == kPdevSignature;
}

// The band bitmap's bits as the band sender reads them: the locked surface is top-down.
inline BITMAP_DESC BandBitmapView(const PDEV* p) {
  const BAND_BITMAP_DESC& d = p->bandBitmap;
  BYTE* bits = p->bandSurface.so ? static_cast<BYTE*>(p->bandSurface.so->pvScan0) : nullptr;
  return BITMAP_DESC{d.pixelMode, bits, d.width, d.height, d.rowBytes, d.lineCount};
}
