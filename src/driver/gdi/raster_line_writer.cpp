#include "driver/gdi/raster_line.h"

#include <algorithm>
#include <cstring>

#include "driver/common/model_tables.h"
#include "driver/gdi/spool_buffer.h"

namespace {

struct ResolutionFacts {
  int dpi;
  BYTE density;
  int stripe;
  int tenMm;
};
// The printer's own default density at 300 dpi is taken by sending 0.
constexpr ResolutionFacts kResolutionFacts[] = {
    {180, 20, 14, 71},
    {270, 13, 21, 106},
    {300, 0, 24, 118},
    {360, 10, 28, 141},
};

const ResolutionFacts* FactsOf(int dpi) {
  for (const auto& f : kResolutionFacts)
    if (f.dpi == dpi) return &f;
  return nullptr;
}

}  // namespace

int RecordDpi(const PDEV* p) { return GetDpi(p->dm->resolutionIndex); }
BYTE RasterDensity(int dpi) { return FactsOf(dpi) ? FactsOf(dpi)->density : 0; }
int CentreStripeWidth(int dpi) { return FactsOf(dpi) ? FactsOf(dpi)->stripe : 0; }
int TenMillimetreLines(int dpi) { return FactsOf(dpi) ? FactsOf(dpi)->tenMm : 0; }
int CentreStripeHalfWidth(int dpi) { return (dpi * 20 / 254 + 1) / 2; }

RASTER_LINE_SINK MakeRasterLineSink(PDEV* p, int dots) {
  BYTE density = RasterDensity(RecordDpi(p));
  UINT16 rounded = static_cast<UINT16>((dots + 7) & ~7);
  return RASTER_LINE_SINK{p, dots, static_cast<DWORD>((dots + 7) / 8),
                          {0x1B, 0x2E, 0, density, density, 1, static_cast<BYTE>(rounded), static_cast<BYTE>(rounded >> 8)}};
}

bool WriteRasterLine(PDEV* p, const BYTE* line, int dots) {
  RASTER_LINE_SINK s = MakeRasterLineSink(p, dots);
  WriteSpoolData(p, s.header, sizeof s.header);
  return WriteSpoolData(p, line, s.bytes);
}

BYTE* ReserveRasterLines(RASTER_LINE_SINK& s, UINT32 count) {
  UINT64 total = static_cast<UINT64>(count) * s.Stride();
  BYTE* at = total <= SpoolBufferRoom(s.p) ? SpoolReserve(s.p, static_cast<DWORD>(total)) : nullptr;
  if (!at) return nullptr;
  for (UINT32 k = 0; k < count; ++k) std::memcpy(at + static_cast<size_t>(k) * s.Stride(), s.header, sizeof s.header);
  return at + kRasterLineHeader;
}

void SendRasterLines(RASTER_LINE_SINK& s, const BYTE* line, UINT32 count) {
  while (count) {
    // As many as fit before the buffer's next flush, then one through the ordinary path.
    UINT32 n = std::min(SpoolBufferRoom(s.p) / s.Stride(), count);
    if (BYTE* at = n ? ReserveRasterLines(s, n) : nullptr) {
      for (UINT32 k = 0; k < n; ++k) std::memcpy(at + static_cast<size_t>(k) * s.Stride(), line, s.bytes);
    } else {
      WriteRasterLine(s.p, line, s.dots);
      n = 1;
    }
    count -= n;
  }
}
