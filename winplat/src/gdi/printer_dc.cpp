// PrinterDC: creation, reset and destruction of a printer DC's device.
#include <winplat/gdi_printer_dc.h>

#include <map>
#include <mutex>

#include "base/api_edge.h"
#include "gdi/call_log.h"
#include "gdi/engine_objects.h"
#include "gdi/front_printer_link.h"
#include "gdi/printer_dc_impl.h"

namespace winplat {

using gdi::log_call;

namespace {

// The live PrinterDCs' state, for the front's drawing calls.
struct Links {
  std::mutex lock;
  std::map<const PrinterDC*, PrinterDC::Impl*> live;
};

Links& links() {
  static auto* l = new Links;
  return *l;
}

}  // namespace

front::PrinterLink front::LinkOf(const PrinterDC* dc) {
  auto& l = links();
  std::lock_guard g(l.lock);
  auto it = l.live.find(dc);
  if (it == l.live.end()) return {};
  return PrinterLink{it->second->driver.get(), it->second->pdev.get()};
}

PrinterDC::Impl::~Impl() {
  DWORD saved = GetLastError();
  pdev.reset();
  driver.reset();
  if (session.printer) {
    log_call("ClosePrinter");
    ClosePrinter(session.printer);
  }
  SetLastError(saved);
}

std::unique_ptr<gdi::Pdev> PrinterDC::Impl::enable_pdev(const DEVMODEW* devmode) const {
  gdi::PdevParams params{devmode, session.port, session.name, session.printer};
  return gdi::Pdev::Enable(*driver, params);
}

PrinterDC::PrinterDC(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<PrinterDC> PrinterDC::Create(std::u16string_view printer, const DEVMODEW* devmode) {
  try {
    auto impl = std::make_unique<Impl>();
    auto session = gdi::open_printer_session(printer, devmode);
    if (!session) return nullptr;
    impl->session = std::move(*session);
    impl->driver = gdi::DriverModule::Load(impl->session.driver_path);
    if (!impl->driver) return nullptr;
    impl->pdev = impl->enable_pdev(devmode);
    if (!impl->pdev || !impl->pdev->enable_surface()) return nullptr;
    PrinterDC::Impl* state = impl.get();
    std::unique_ptr<PrinterDC> dc(new PrinterDC(std::move(impl)));
    std::lock_guard g(links().lock);
    links().live[dc.get()] = state;
    return dc;
  } catch (...) {
    edge::rethrow_forced_unwind();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

PrinterDC::~PrinterDC() {
  if (impl_->job) abort_doc();
  std::lock_guard g(links().lock);
  links().live.erase(this);
}

bool PrinterDC::reset(const DEVMODEW* devmode) {
  auto fresh = impl_->enable_pdev(devmode);
  if (!fresh) return false;
  if (auto reset = impl_->driver->entry<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)) {
    log_call("DrvResetPDEV");
    if (!reset(impl_->pdev->dhpdev(), fresh->dhpdev())) return false;  // the new device is disabled
  }
  impl_->pdev = std::move(fresh);  // disables the old surface and device
  return impl_->pdev->enable_surface();
}

const GDIINFO& PrinterDC::gdi_info() const { return impl_->pdev->gdi_info(); }
const DEVINFO& PrinterDC::dev_info() const { return impl_->pdev->dev_info(); }
SURFOBJ* PrinterDC::surface() const { return impl_->pdev->surface(); }
HANDLE PrinterDC::printer() const { return impl_->session.printer; }
DHPDEV PrinterDC::dhpdev() const { return impl_->pdev->dhpdev(); }
HDEV PrinterDC::hdev() const { return impl_->pdev->hdev(); }
DWORD PrinterDC::job_id() const { return impl_->job; }
bool PrinterDC::in_page() const { return impl_->page; }

SURFOBJ* PrinterDC::band_bitmap() const {
  SURFOBJ* so = surface();
  if (so && so->pvScan0) return so;
  auto surfaces = gdi::surfaces_of(hdev());
  for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it)
    if ((*it)->so.iType == STYPE_BITMAP && (*it)->so.pvScan0) return &(*it)->so;
  return nullptr;
}

}  // namespace winplat
