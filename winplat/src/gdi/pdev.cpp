#include "gdi/pdev.h"

#include <cstring>
#include <vector>

#include "gdi/call_log.h"
#include "gdi/engine_objects.h"

namespace winplat::gdi {
namespace {

// The driver gets its own copy of the caller's DEVMODE, public part and driver extra.
std::vector<BYTE> devmode_copy(const DEVMODEW* dm) {
  if (!dm) return {};
  std::vector<BYTE> bytes(size_t(dm->dmSize) + dm->dmDriverExtra);
  std::memcpy(bytes.data(), dm, bytes.size());
  return bytes;
}

}  // namespace

std::unique_ptr<Pdev> Pdev::Enable(const DriverModule& driver, const PdevParams& params) {
  std::unique_ptr<Pdev> p(new Pdev(driver));
  auto enable = driver.entry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto complete = driver.entry<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  p->hdev_ = add_device();
  std::vector<BYTE> dm = devmode_copy(params.devmode);
  std::u16string port = params.port, name = params.device_name;
  log_call("DrvEnablePDEV");
  SetLastError(0);
  p->dhpdev_ = enable(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()), port.data(), HS_DDI_MAX,
                      p->patterns_, sizeof(GDIINFO), reinterpret_cast<ULONG*>(&p->gdi_info_), sizeof(DEVINFO),
                      &p->dev_info_, p->hdev_, name.data(), params.printer);
  if (!p->dhpdev_) {
    if (GetLastError() == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;  // the destructor forgets the device handle
  }
  find_device(p->hdev_)->dhpdev = p->dhpdev_;
  log_call("DrvCompletePDEV");
  complete(p->dhpdev_, p->hdev_);
  return p;
}

bool Pdev::enable_surface() {
  if (so_) return true;
  auto enable = driver_.entry<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  log_call("DrvEnableSurface");
  hsurf_ = enable(dhpdev_);
  so_ = hsurf_ ? EngLockSurface(hsurf_) : nullptr;
  if (!so_) {
    hsurf_ = nullptr;
    if (GetLastError() == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return so_ != nullptr;
}

void Pdev::disable_surface() {
  if (!so_) return;
  // The driver may already have deleted the surface it made; unlocking an unknown SURFOBJ does nothing.
  EngUnlockSurface(so_);
  so_ = nullptr;
  hsurf_ = nullptr;
  log_call("DrvDisableSurface");
  driver_.entry<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(dhpdev_);
}

Pdev::~Pdev() {
  DWORD saved = GetLastError();
  disable_surface();
  if (dhpdev_) {
    log_call("DrvDisablePDEV");
    driver_.entry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
  }
  remove_device(hdev_);
  SetLastError(saved);
}

}  // namespace winplat::gdi
