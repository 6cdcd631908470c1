// The driver's DEVMODE: the public DEVMODEW followed by the private part. The spooler stores it per
// printer and per document and applications keep copies, so its layout is fixed for good.
#pragma once
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include "driver/common/model.h"

inline constexpr WORD kDevModeSpecVersion = 0x401;
inline constexpr WORD kDevModeDriverVersion = 0x535;
inline constexpr WORD kPublicDevModeSize = 220;
inline constexpr WORD kPrivateDevModeSize = static_cast<WORD>(kRecordSizes.privateSize);
inline constexpr DWORD kDevModeSignature = 0x28116119;
// Written by a label application that filled the application fields 252..2435.
inline constexpr DWORD kAppMarker = 0x03030303;
// The fields the driver keeps in dmFields.
inline constexpr DWORD kDriverDevModeFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_COPIES;
inline constexpr char kIdentityText[] = "HALVERN ORBELL SERIES DRIVER";

// Bits of priorityFlags: "prefer these settings" on the options, graphics and paper pages.
inline constexpr BYTE kPriorityOptions = 0x01;
inline constexpr BYTE kPriorityGraphics = 0x02;
inline constexpr BYTE kPriorityPaper = 0x04;

// Bits of appFlags.
inline constexpr DWORD kAppFlagEscapeAllowed = 0x02;
inline constexpr DWORD kAppFlagAutoCutOffset = 0x04;
inline constexpr DWORD kAppFlagLowSpeed = 0x08;
inline constexpr DWORD kAppFlagMediumSpeed = 0x10;
inline constexpr DWORD kAppFlagModelBPacket = 0x20;

// Dither choices are the graphics page's radio-button ids; speeds the paper page's.
inline constexpr INT32 kDitherCoarse = 205;
inline constexpr INT32 kDitherBlackWhite = 208;
inline constexpr INT32 kSpeedHigh = 1114;
inline constexpr INT32 kSpeedMedium = 1155;
inline constexpr INT32 kSpeedLow = 1113;

// Laid out as GDI's COLORADJUSTMENT (24 bytes), which the halftoning receives unchanged.
struct DEVMODE_COLOR_ADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};
static_assert(sizeof(DEVMODE_COLOR_ADJUSTMENT) == 24);

struct PRIVATE_DEVMODE {
  DEVMODEW dmPublic;
  CHAR identityText[32];          // ASCII kIdentityText, zero-padded
  DWORD appMarker;                // kAppMarker when a label application filled 252..2435
  INT32 appReserved;
  INT32 appLabelLength;           // 0.1 mm; replaces the tape length in the job header
  INT32 appRasterMode;            // 1: the application's band-to-raster mode
  INT32 appHalfCutMode;           // 1: no half cut
  DWORD appFlags;                 // kAppFlag*
  WCHAR appName[32];              // sent in the job header
  WCHAR appSubName[16];
  INT32 priorityFlagsCopy;        // priorityFlags as the options page last applied them
  INT32 cutValue;                 // value of the chosen tape-cut row
  INT32 appOffset;                // 0.1 mm of trailing feed with kAppFlagAutoCutOffset
  DWORD appFlags2;                // bits 0 and 1 select the "o" setting packet
  BYTE appBlock[2048];            // copied into the job header
  INT32 customLength[32];         // label length per tape row, 0.1 mm
  INT32 mirrorIndex;
  INT32 autoCutAtEnd;
  INT32 resolutionIndex;
  INT32 threshold;                // black-and-white threshold 0..255
  INT32 density;                  // -3..3
  INT32 ditherId;                 // 205..208
  DEVMODE_COLOR_ADJUSTMENT colorAdjustment;
  INT32 tapeCutIndex;
  INT32 halfCutIndex;
  INT32 confirmTapeWidth;
  INT32 perUserValue;             // the user's stored tape-width confirmation choice
  INT32 showPreview;
  SYSTEMTIME installTime;         // copy of the printer data "InstallTime"
  INT32 usageLogFlag;             // -1 unknown, 0 off, 1 on
  INT32 confirmSettings;
  INT32 speedId;
  INT16 cutLabelShiftWidth;       // -5..5
  INT16 cutLabelShiftLength;      // -5..5
  INT32 halfCutContinuousIndex;
  ORBELL_PRIVATE_DEVMODE_TAIL
};

// Every DEVMODE the driver keeps: the DEVMODE and, behind it, the 4 bytes of the printer data
// "Private DevMode", whose presence with exactly 4 bytes makes the spooler's stored copy trustworthy.
struct DEVMODE_BUFFER {
  PRIVATE_DEVMODE dm;
  BYTE privateValue[4];
};

static_assert(sizeof(PRIVATE_DEVMODE) == kRecordSizes.devModeSize);
static_assert(sizeof(DEVMODE_BUFFER) == kRecordSizes.bufferSize);
static_assert(offsetof(DEVMODE_BUFFER, privateValue) == kRecordSizes.devModeSize);
static_assert(kPublicDevModeSize + kPrivateDevModeSize == kRecordSizes.devModeSize);
static_assert(offsetof(PRIVATE_DEVMODE, identityText) == 220);
static_assert(offsetof(PRIVATE_DEVMODE, appMarker) == 252);
static_assert(offsetof(PRIVATE_DEVMODE, appReserved) == 256);
static_assert(offsetof(PRIVATE_DEVMODE, appLabelLength) == 260);
static_assert(offsetof(PRIVATE_DEVMODE, appRasterMode) == 264);
static_assert(offsetof(PRIVATE_DEVMODE, appHalfCutMode) == 268);
static_assert(offsetof(PRIVATE_DEVMODE, appFlags) == 272);
static_assert(offsetof(PRIVATE_DEVMODE, appName) == 276);
static_assert(offsetof(PRIVATE_DEVMODE, appSubName) == 340);
static_assert(offsetof(PRIVATE_DEVMODE, priorityFlagsCopy) == 372);
static_assert(offsetof(PRIVATE_DEVMODE, cutValue) == 376);
static_assert(offsetof(PRIVATE_DEVMODE, appOffset) == 380);
static_assert(offsetof(PRIVATE_DEVMODE, appFlags2) == 384);
static_assert(offsetof(PRIVATE_DEVMODE, appBlock) == 388);
static_assert(offsetof(PRIVATE_DEVMODE, customLength) == 2436);
static_assert(offsetof(PRIVATE_DEVMODE, mirrorIndex) == 2564);
static_assert(offsetof(PRIVATE_DEVMODE, autoCutAtEnd) == 2568);
static_assert(offsetof(PRIVATE_DEVMODE, resolutionIndex) == 2572);
static_assert(offsetof(PRIVATE_DEVMODE, threshold) == 2576);
static_assert(offsetof(PRIVATE_DEVMODE, density) == 2580);
static_assert(offsetof(PRIVATE_DEVMODE, ditherId) == 2584);
static_assert(offsetof(PRIVATE_DEVMODE, colorAdjustment) == 2588);
static_assert(offsetof(PRIVATE_DEVMODE, tapeCutIndex) == 2612);
static_assert(offsetof(PRIVATE_DEVMODE, halfCutIndex) == 2616);
static_assert(offsetof(PRIVATE_DEVMODE, confirmTapeWidth) == 2620);
static_assert(offsetof(PRIVATE_DEVMODE, perUserValue) == 2624);
static_assert(offsetof(PRIVATE_DEVMODE, showPreview) == 2628);
static_assert(offsetof(PRIVATE_DEVMODE, installTime) == 2632);
static_assert(offsetof(PRIVATE_DEVMODE, usageLogFlag) == 2648);
static_assert(offsetof(PRIVATE_DEVMODE, confirmSettings) == 2652);
static_assert(offsetof(PRIVATE_DEVMODE, speedId) == 2656);
static_assert(offsetof(PRIVATE_DEVMODE, cutLabelShiftWidth) == 2660);
static_assert(offsetof(PRIVATE_DEVMODE, cutLabelShiftLength) == 2662);
static_assert(offsetof(PRIVATE_DEVMODE, halfCutContinuousIndex) == 2664);
static_assert(offsetof(PRIVATE_DEVMODE, priorityFlags) == kPriorityFlagsOffset);
static_assert(offsetof(PRIVATE_DEVMODE, signature) == kRecordSizes.signatureOffset);
static_assert(kRecordSizes.signatureOffset + 4 == kRecordSizes.devModeSize);
static_assert(kRecordSizes.signatureOffset - offsetof(PRIVATE_DEVMODE, customLength) == kRecordSizes.settingsTail);
#if defined(ORBELL_MODEL_A)
static_assert(offsetof(PRIVATE_DEVMODE, catchPrint) == 2668);
static_assert(offsetof(PRIVATE_DEVMODE, catchPrintActive) == 2672);
static_assert(offsetof(PRIVATE_DEVMODE, detectHalfCutError) == 2676);
static_assert(offsetof(PRIVATE_DEVMODE, reverseForWinder) == 2684);
#endif
static_assert(sizeof(PRIVATE_DEVMODE::customLength) / sizeof(INT32) == kCustomLengthEntries);
static_assert(sizeof(kIdentityText) == 29);
