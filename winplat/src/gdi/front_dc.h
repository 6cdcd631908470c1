// What the GDI front keeps per device context: the printer DC or memory DC behind the handle, the
// selected objects and the drawing state SaveDC/RestoreDC keep.
#pragma once
#include <winplat/gdi_printer_dc.h>

#include <memory>
#include <mutex>
#include <vector>

#include "gdi/front_objects.h"

namespace winplat::front {

struct Selected {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<Object> object;
};

struct DcState {
  Selected pen, brush, font, bitmap;
  bool has_clip = false;
  std::vector<RECTL> clip;  // banded; meaningful when has_clip
  COLORREF text = RGB(0, 0, 0), bk = RGB(255, 255, 255);
  int bk_mode = OPAQUE, rop2 = R2_COPYPEN, stretch = BLACKONWHITE, fill_mode = ALTERNATE;
  UINT text_align = TA_LEFT | TA_TOP;
  POINT brush_org{0, 0}, pos{0, 0};
  COLORADJUSTMENT ca{sizeof(COLORADJUSTMENT),
                     0,
                     ILLUMINANT_DEVICE_DEFAULT,
                     10000,
                     10000,
                     10000,
                     REFERENCE_BLACK_MIN,
                     REFERENCE_WHITE_MAX,
                     0,
                     0,
                     0,
                     0};
};

struct Dc {
  std::recursive_mutex lock;
  PrinterDC* printer = nullptr;  // nullptr for a memory DC
  DcState s;
  std::vector<DcState> saved;

  Dc();
  ~Dc();
  // Puts `obj` into its slot and returns the handle it replaces; nullptr when it cannot go in.
  HGDIOBJ Select(HGDIOBJ h, std::shared_ptr<Object> obj);
  void Restore(DcState state);
};

// Device contexts by handle; nullptr with ERROR_INVALID_HANDLE for an unknown one.
std::shared_ptr<Dc> FindDc(HDC hdc);
void AddPrinterDc(HDC hdc, PrinterDC* printer);
HDC AddMemoryDc();
// Forgets the handle; false when it is no memory DC (printer DCs are forgotten with DeleteDC too).
bool RemoveDc(HDC hdc);

// Runs f(dc) under the DC's lock; FALSE for an unknown handle. Exceptions are the exported edge's.
template <class F>
BOOL WithDc(HDC hdc, F f) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  std::lock_guard g(dc->lock);
  return f(*dc);
}

}  // namespace winplat::front
