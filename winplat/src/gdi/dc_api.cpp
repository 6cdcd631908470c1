// The device-context API of printers, built on PrinterDC: CreateDCW, DeleteDC, ResetDCW, the document
// calls, ExtEscape/Escape and GetDeviceCaps.
#include <winplat/gdi_printer_dc.h>

#include <map>
#include <mutex>

#include "base/api_edge.h"
#include "base/handle_map.h"
#include "base/utf16.h"
#include "gdi/front_dc.h"

namespace winplat {
namespace {

HandleMap<std::unique_ptr<PrinterDC>>& table() {
  static auto* t = new HandleMap<std::unique_ptr<PrinterDC>>(HandleFamily::kPrinterDc);
  return *t;
}

HDC insert(std::unique_ptr<PrinterDC> dc) { return reinterpret_cast<HDC>(table().insert(std::move(dc))); }

std::unique_ptr<PrinterDC> take(HDC hdc) { return table().take(reinterpret_cast<uintptr_t>(hdc)); }

template <class F>
int with_dc(HDC hdc, F f) {
  PrinterDC* dc = PrinterDCFromHandle(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  return f(*dc);
}

}  // namespace

PrinterDC* PrinterDCFromHandle(HDC hdc) { return table().find(reinterpret_cast<uintptr_t>(hdc)); }

}  // namespace winplat

using namespace winplat;

HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  return winplat::edge::call("CreateDCW", nullptr, [&]() -> HDC {
  // Only printers have DCs here; the driver name is the spooler's ("WINSPOOL") or left out.
  bool spooler = !pwszDriver || equal_nocase(std::u16string_view(pwszDriver), u"WINSPOOL");
  if (!spooler || !pwszDevice || !*pwszDevice) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = PrinterDC::Create(pwszDevice, pdm);
  if (!dc) return nullptr;
  PrinterDC* printer = dc.get();
  HDC hdc = insert(std::move(dc));
  front::AddPrinterDc(hdc, printer);
  return hdc;
  });
}

BOOL WINAPI DeleteDC(HDC hdc) {
  return winplat::edge::call("DeleteDC", FALSE, [&]() -> BOOL {
  if (front::RemoveDc(hdc)) return TRUE;  // a memory DC
  auto dc = take(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dc.reset();
  return TRUE;
  });
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  return winplat::edge::call("ResetDCW", nullptr, [&]() -> HDC {
  int ok = with_dc(hdc, [&](PrinterDC& dc) { return dc.reset(lpdm) ? 1 : 0; });
  return ok == 1 ? hdc : nullptr;
  });
}

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  return winplat::edge::call("StartDocW", SP_ERROR, [&]() -> int {
  return with_dc(hdc, [&](PrinterDC& dc) { return dc.start_doc(lpdi); });
  });
}
int WINAPI EndDoc(HDC hdc) {
  return winplat::edge::call("EndDoc", SP_ERROR, [&]() -> int {
  return with_dc(hdc, [](PrinterDC& dc) { return dc.end_doc(); });
  });
}
int WINAPI AbortDoc(HDC hdc) {
  return winplat::edge::call("AbortDoc", SP_ERROR, [&]() -> int {
  return with_dc(hdc, [](PrinterDC& dc) { return dc.abort_doc(); });
  });
}
int WINAPI StartPage(HDC hdc) {
  return winplat::edge::call("StartPage", SP_ERROR, [&]() -> int {
  return with_dc(hdc, [](PrinterDC& dc) { return dc.start_page(); });
  });
}
int WINAPI EndPage(HDC hdc) {
  return winplat::edge::call("EndPage", SP_ERROR, [&]() -> int {
  return with_dc(hdc, [](PrinterDC& dc) { return dc.end_page(); });
  });
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  return winplat::edge::call("ExtEscape", -1, [&]() -> int {
  if (cjInput < 0 || cjOutput < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  return with_dc(hdc, [&](PrinterDC& dc) {
    return dc.escape(ULONG(iEscape), ULONG(cjInput), lpInData, ULONG(cjOutput), lpOutData);
  });
  });
}

// The old entry: document escapes become the document calls; others reach the driver with the output
// size the escape is documented to fill.
int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut) {
  return winplat::edge::call("Escape", -1, [&]() -> int {
  switch (iEscape) {
    case NEWFRAME:
      return EndPage(hdc) > 0 && StartPage(hdc) > 0 ? 1 : SP_ERROR;
    case ABORTDOC:
      return AbortDoc(hdc);
    case ENDDOC:
      return EndDoc(hdc);
    default:
      break;
  }
  struct Out {
    int escape;
    int bytes;
  };
  static constexpr Out kOutputs[] = {
      {SETCOPYCOUNT, 4}, {GETPHYSPAGESIZE, 8}, {GETPRINTINGOFFSET, 8}, {GETSCALINGFACTOR, 8}, {GETTECHNOLOGY, 0}};
  int out_bytes = 0;
  for (const auto& o : kOutputs)
    if (o.escape == iEscape) out_bytes = pvOut ? o.bytes : 0;
  return ExtEscape(hdc, iEscape, cjIn, pvIn, out_bytes, static_cast<LPSTR>(pvOut));
  });
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
  return winplat::edge::call("GetDeviceCaps", 0, [&]() -> int {
  PrinterDC* dc = PrinterDCFromHandle(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const GDIINFO& gi = dc->gdi_info();
  struct Cap {
    int index;
    LONG value;
  };
  const Cap caps[] = {
      {DRIVERVERSION, LONG(gi.ulVersion)},   {TECHNOLOGY, LONG(gi.ulTechnology)}, {HORZSIZE, LONG(gi.ulHorzSize)},
      {VERTSIZE, LONG(gi.ulVertSize)},       {HORZRES, LONG(gi.ulHorzRes)},       {VERTRES, LONG(gi.ulVertRes)},
      {BITSPIXEL, LONG(gi.cBitsPixel)},      {PLANES, LONG(gi.cPlanes)},          {NUMCOLORS, LONG(gi.ulNumColors)},
      {TEXTCAPS, LONG(gi.flTextCaps)},       {ASPECTX, LONG(gi.ulAspectX)},       {ASPECTY, LONG(gi.ulAspectY)},
      {ASPECTXY, LONG(gi.ulAspectXY)},       {LOGPIXELSX, LONG(gi.ulLogPixelsX)}, {LOGPIXELSY, LONG(gi.ulLogPixelsY)},
      {PHYSICALWIDTH, gi.szlPhysSize.cx},    {PHYSICALHEIGHT, gi.szlPhysSize.cy}, {PHYSICALOFFSETX, gi.ptlPhysOffset.x},
      {PHYSICALOFFSETY, gi.ptlPhysOffset.y}, {RASTERCAPS, LONG(gi.flRaster)},    {NUMBRUSHES, -1},
      {NUMPENS, -1},                         {NUMFONTS, 0},                       {CLIPCAPS, 1},
      {CURVECAPS, 0xFF},                     {LINECAPS, 0xFE},                    {POLYGONALCAPS, 0xFF},
      {SIZEPALETTE, 0},                      {COLORRES, 0},                       {NUMRESERVED, 0},
  };
  for (const auto& c : caps)
    if (c.index == index) return c.value;
  return 0;
  });
}
