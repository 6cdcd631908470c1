// The driver and device behind a PrinterDC, for the front's drawing calls.
#pragma once
#include <winplat/gdi_printer_dc.h>

#include "gdi/driver_module.h"
#include "gdi/pdev.h"

namespace winplat::front {

struct PrinterLink {
  const gdi::DriverModule* driver = nullptr;
  const gdi::Pdev* pdev = nullptr;
};

// Empty when `dc` is not a live PrinterDC.
PrinterLink LinkOf(const PrinterDC* dc);

}  // namespace winplat::front
