// The engine's recording mode for tests of drivers: the Eng* drawing calls this thread makes, with the
// arguments a driver decides, and engine objects built as GDI hands them to a driver. Not part of the
// Windows API.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

// One drawing call as it reached the engine. Pointers are the caller's; the rectangles and points are
// copies, and the destination's size and format are taken while the call runs (a scratch bitmap is
// gone when the test looks).
struct EngineCall {
  std::string name;  // "EngBitBlt", "EngStretchBltROP", ...
  SURFOBJ* dest = nullptr;
  SURFOBJ* src = nullptr;
  SURFOBJ* mask = nullptr;
  CLIPOBJ* clip = nullptr;
  XLATEOBJ* xlate = nullptr;
  COLORADJUSTMENT* colorAdjust = nullptr;
  BRUSHOBJ* brush = nullptr;
  std::optional<RECTL> destRect, srcRect;
  std::optional<POINTL> srcPoint, htOrigin;
  ULONG mode = 0;  // stretch mode
  ROP4 rop = 0;
  MIX mix = 0;
  SIZEL destSize{};
  ULONG destFormat = 0;
  LONG destDelta = 0;
  USHORT destFlags = 0;  // fjBitmap
  BOOL result = FALSE;
};

// Starts a new empty record for the calling thread; later outermost Eng* drawing calls of the thread are
// appended (calls the engine makes inside one are not).
WINPLAT_EXPORT void StartEngineRecording();
// Ends recording on this thread and returns what was recorded.
WINPLAT_EXPORT std::vector<EngineCall> StopEngineRecording();
WINPLAT_EXPORT bool EngineRecording();
// Appends a call when this thread records; what the engine's entry layer calls.
WINPLAT_EXPORT void RecordEngineCall(EngineCall call);

// A colour translation to the 1 bpp black-and-white device palette (black, white) from an indexed
// source palette (entries 0x00BBGGRR), or, when `source` is empty, from 24/32 bpp BGR pixels.
WINPLAT_EXPORT std::shared_ptr<XLATEOBJ> MakeXlateToMono(const std::vector<ULONG>& source);
// A solid brush as GDI makes it for a device that dithers on realise: iSolidColor 0xFFFFFFFF, and
// `realize` asked for RB_DITHERCOLOR | rgb (with `target`) the first time BRUSHOBJ_pvGetRbrush is called.
WINPLAT_EXPORT std::shared_ptr<BRUSHOBJ> MakeDitherBrush(COLORREF rgb, PFN_DrvRealizeBrush realize, SURFOBJ* target);

// A string as the GDI front hands it to DrvTextOut: `text` laid out from `origin` (the baseline point)
// in `face` at LOGFONTW height `height`. Both objects live while `owner` does; nullopt when no font
// serves the face.
struct EngineText {
  STROBJ* string = nullptr;
  FONTOBJ* font = nullptr;
  std::shared_ptr<void> owner;
};
WINPLAT_EXPORT std::optional<EngineText> MakeEngineText(std::u16string_view face, LONG height, std::u16string_view text,
                                                        POINTL origin);

}  // namespace winplat
