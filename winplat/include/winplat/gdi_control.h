// Controls and inspection of the graphics engine and the GDI front for tests and tools. Not part of
// the Windows API.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace winplat {

// EngCreateBitmap refuses (NULL, ERROR_NOT_ENOUGH_MEMORY) a bitmap of more bytes than this, as a driver
// sees it on a memory-starved system. machine.ini [gdi] BitmapByteLimit holds it for every process of
// the machine; SetBitmapByteLimit overrides it in this process (0 returns to the machine's value).
inline constexpr uint64_t kDefaultBitmapByteLimit = uint64_t(256) << 20;
WINPLAT_EXPORT void SetBitmapByteLimit(uint64_t bytes);
WINPLAT_EXPORT uint64_t BitmapByteLimit();

// What the engine knows of a surface beyond its SURFOBJ.
struct SurfaceState {
  ULONG type = 0;        // STYPE_*
  HDEV hdev = nullptr;   // from EngAssociateSurface
  FLONG hooks = 0;       // from EngAssociateSurface
  bool banding = false;  // EngMarkBandingSurface was called
  int locks = 0;         // EngLockSurface calls not yet unlocked
};
WINPLAT_EXPORT std::optional<SurfaceState> QuerySurface(HSURF hsurf);
// The surfaces associated with a device, oldest first.
WINPLAT_EXPORT std::vector<HSURF> SurfacesOfDevice(HDEV hdev);
WINPLAT_EXPORT size_t LiveSurfaceCount();

struct PaletteState {
  ULONG mode = 0;  // PAL_*
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;
};
WINPLAT_EXPORT std::optional<PaletteState> QueryPalette(HPALETTE hpal);
WINPLAT_EXPORT size_t LivePaletteCount();

// A clip object as the GDI front hands it to a driver: trivial (no clipping within `bounds`), one
// rectangle, or a region made of rectangles (overlaps merged; kept as non-overlapping rectangles in
// bands from top to bottom, left to right). The CLIPOBJ stays valid while the object lives.
class WINPLAT_EXPORT EngineClip {
 public:
  static EngineClip Trivial(const RECTL& bounds);
  static EngineClip Rect(const RECTL& rect);
  static EngineClip Region(const std::vector<RECTL>& rects);
  EngineClip(EngineClip&& other) noexcept;
  EngineClip& operator=(EngineClip&&) = delete;
  EngineClip(const EngineClip&) = delete;
  ~EngineClip();

  CLIPOBJ* get();
  // The region's rectangles in their stored order.
  const std::vector<RECTL>& rects() const;

  struct State;

 private:
  explicit EngineClip(State* state);
  State* state_;
};

// The calls the GDI front made on drivers and the spooler, in order ("DrvEnablePDEV",
// "StartDocPrinterW", ...), for every printer DC of this process.
WINPLAT_EXPORT std::vector<std::string> GdiCallLog();
WINPLAT_EXPORT void ClearGdiCallLog();

}  // namespace winplat
