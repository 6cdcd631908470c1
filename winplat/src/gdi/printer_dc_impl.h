// The state behind a PrinterDC.
#pragma once
#include <winplat/gdi_printer_dc.h>

#include <memory>

#include "gdi/driver_module.h"
#include "gdi/pdev.h"
#include "gdi/printer_session.h"

namespace winplat {

struct PrinterDC::Impl {
  gdi::PrinterSession session;
  std::shared_ptr<gdi::DriverModule> driver;
  std::unique_ptr<gdi::Pdev> pdev;
  DWORD job = 0;
  bool page = false;

  ~Impl();
  std::unique_ptr<gdi::Pdev> enable_pdev(const DEVMODEW* devmode) const;
};

}  // namespace winplat
