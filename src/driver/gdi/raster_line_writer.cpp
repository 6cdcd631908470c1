#include "driver/gdi/raster_line.h"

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

BOOL WriteRasterLine(PDEV* p, const BYTE* line, int dots) {
  BYTE density = RasterDensity(RecordDpi(p));
  UINT16 rounded = static_cast<UINT16>((dots + 7) & ~7);
  const BYTE header[kRasterLineHeader] = {0x1B, 0x2E, 0, density, density, 1, static_cast<BYTE>(rounded),
                                          static_cast<BYTE>(rounded >> 8)};
  WriteSpoolData(p, header, sizeof header);
  return WriteSpoolData(p, line, static_cast<DWORD>((dots + 7) / 8));
}
