// The GDI front's device context of a printer: the printer's graphics driver loaded and called through
// its DDI entries in the order GDI calls them. CreateDCW/StartDocW/... are built on it; a test or tool
// may use it directly, and may put a page's content straight into the band bitmap.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <memory>
#include <string_view>

namespace winplat {

class WINPLAT_EXPORT PrinterDC {
 public:
  // Opens `printer`, loads its graphics driver and enables a device and its surface. nullptr with the
  // last error on failure (the spooler's, the loader's, or ERROR_BAD_DRIVER_LEVEL for a driver that
  // refuses this engine or reports a DDI version older than the engine accepts).
  static std::unique_ptr<PrinterDC> Create(std::u16string_view printer, const DEVMODEW* devmode);
  // Aborts an open document, then disables the surface, the device and the driver.
  ~PrinterDC();
  PrinterDC(const PrinterDC&) = delete;
  PrinterDC& operator=(const PrinterDC&) = delete;

  // Results as the Windows calls give them: > 0 (StartDoc: the job id) or SP_ERROR.
  int start_doc(const DOCINFOW* info);
  int start_page();
  int end_page();
  int end_doc();
  int abort_doc();
  // A new device for `devmode` that continues this DC's job (DrvResetPDEV); false keeps the old one.
  bool reset(const DEVMODEW* devmode);
  // DrvEscape; 0 when the driver has none.
  int escape(ULONG code, ULONG cj_in, const void* in, ULONG cj_out, void* out);

  const GDIINFO& gdi_info() const;
  const DEVINFO& dev_info() const;
  // The locked SURFOBJ of the surface DrvEnableSurface returned.
  SURFOBJ* surface() const;
  // The bitmap a page is drawn into: the surface itself when it has bits, else the newest bitmap the
  // driver associated with the device (its band bitmap). nullptr when there is none.
  SURFOBJ* band_bitmap() const;
  HANDLE printer() const;
  DHPDEV dhpdev() const;
  HDEV hdev() const;
  DWORD job_id() const;  // 0 outside a document
  bool in_page() const;

  struct Impl;

 private:
  explicit PrinterDC(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The PrinterDC behind a DC that CreateDCW made; nullptr for any other handle.
WINPLAT_EXPORT PrinterDC* PrinterDCFromHandle(HDC hdc);

}  // namespace winplat
