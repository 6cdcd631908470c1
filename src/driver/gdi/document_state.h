// The job, page and band state the document entry points keep in the record, as the escape, the reset
// and the drawing hooks read it.
#pragma once
#include "driver/gdi/pdev.h"

// The surface kind whose page is not drawn into the band bitmap.
inline constexpr INT32 kSurfaceDeviceOnly = 2;
// Bits of a band entry's flags.
inline constexpr INT32 kBandOrdinary = 0x1;
inline constexpr INT32 kBandRepeated = 0x4;
inline constexpr INT32 kBandLooping = 0x8;

inline bool JobOpen(const PDEV* p) { return p->out.state & kOutJobOpen; }
inline bool PageOpen(const PDEV* p) { return p->out.state & kOutPageOpen; }
inline bool PageEndWritten(const PDEV* p) { return p->out.state & kOutPageEndWritten; }

// The current band entry; a zero entry when the index is out of the list.
inline BAND_ENTRY CurrentBandEntry(const PDEV* p) {
  return p->currentBand >= 0 && p->currentBand < kMaxBands ? p->bands[p->currentBand] : BAND_ENTRY{};
}
inline bool CurrentBandFlag(const PDEV* p, INT32 bit) { return (CurrentBandEntry(p).flags & bit) != 0; }
inline bool DrawsIntoBandBitmap(const PDEV* p) { return p->surfaceKind == kSurfaceBandBitmap; }
inline bool BandBypassesBitmap(const PDEV* p) {
  return p->surfaceKind == kSurfaceDeviceOnly || CurrentBandFlag(p, kBandRepeated | kBandLooping);
}
// Counted from 1.
inline INT32 CurrentBandNumber(const PDEV* p) { return p->currentBand + 1; }
inline INT32 PageRepeatNumber(const PDEV* p) { return p->bandLoop.pageRepeatsDone + 1; }
