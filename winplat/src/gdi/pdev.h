// One device (PDEV) of a printer DC: DrvEnablePDEV/DrvCompletePDEV, its surface, and their disabling.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "gdi/driver_module.h"

namespace winplat::gdi {

struct PdevParams {
  const DEVMODEW* devmode = nullptr;
  std::u16string port;         // the logical address
  std::u16string device_name;  // the printer name
  HANDLE printer = nullptr;    // hDriver
};

class Pdev {
 public:
  // DrvEnablePDEV and DrvCompletePDEV; nullptr (last error set) when the driver refuses the device.
  static std::unique_ptr<Pdev> Enable(const DriverModule& driver, const PdevParams& params);
  // The surface is disabled first when enabled, then DrvDisablePDEV.
  ~Pdev();

  bool enable_surface();
  void disable_surface();

  DHPDEV dhpdev() const { return dhpdev_; }
  HDEV hdev() const { return hdev_; }
  SURFOBJ* surface() const { return so_; }
  HSURF hsurf() const { return hsurf_; }
  const GDIINFO& gdi_info() const { return gdi_info_; }
  const DEVINFO& dev_info() const { return dev_info_; }

 private:
  explicit Pdev(const DriverModule& driver) : driver_(driver) {}
  const DriverModule& driver_;
  DHPDEV dhpdev_ = nullptr;
  HDEV hdev_ = nullptr;
  HSURF hsurf_ = nullptr;
  SURFOBJ* so_ = nullptr;
  GDIINFO gdi_info_{};
  DEVINFO dev_info_{};
  HSURF patterns_[HS_DDI_MAX]{};
};

}  // namespace winplat::gdi
