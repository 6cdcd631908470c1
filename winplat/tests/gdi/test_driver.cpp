// The graphics driver of the GDI tests, loaded by the front from a printer's driver path. machine.ini
// [testgdi] chooses what it is:
//   Surface "device" (the default): a device surface of 64 x 16 pixels hooked with HOOK_BITBLT |
//     HOOK_TEXTOUT, drawn in a band bitmap of its own whose rows it spools with WritePrinter, then a form
//     feed per page and "END" at the end of the document; escape 0x7777 spools its input.
//   Surface "bitmap": its surface is an engine bitmap of 64 x 32 pixels, hooked with Hooks.
//   Mode: "refuse" (DrvEnableDriver fails), "old" (reports DDI version 0x10000), "banding" (the device
//     surface is marked for banding, two bands of 8 rows).
//   Hooks: hexadecimal HOOK_* bits for the surface; Caps: GCAPS_* bits added to its DEVINFO.
// Every DDI call it gets is logged with what it received to <machine>/log/testgdi.log, except the
// drawing hooks: those go to <machine>/log/testgdi_drawing.log, and then let the engine draw.
#include <winddi.h>
#include <windows.h>
#include <winplat/api/ddi_blt.h>
#include <winplat/api/ddi_path.h>
#include <winplat/control.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr LONG kWidth = 64, kDeviceRows = 16, kBitmapRows = 32, kBandRows = 8;
constexpr ULONG kPrivateEscape = 0x7777;

struct TestPdev {
  HANDLE printer = nullptr;
  HPALETTE palette = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HBITMAP band = nullptr;  // the device surface's own bitmap; none for an engine-bitmap surface
  SURFOBJ* band_so = nullptr;
  DWORD job = 0;
  LONG band_index = 0;
};

std::string setting(const char* key, const char* fallback) { return winplat::MachineSetting("testgdi", key, fallback); }
std::string mode() { return setting("Mode", "normal"); }
bool bitmap_surface() { return setting("Surface", "device") == "bitmap"; }
LONG rows() { return bitmap_surface() ? kBitmapRows : kDeviceRows; }
ULONG bits(const char* key, ULONG fallback) {
  std::string text = setting(key, "");
  return text.empty() ? fallback : ULONG(std::stoul(text, nullptr, 16));
}

void append_line(const char* file, const std::string& line) {
  std::ofstream(winplat::MachineRoot() / "log" / file, std::ios::app) << line << "\n";
}
void log(const std::string& line) { append_line("testgdi.log", line); }
void log_drawing(const std::string& line) { append_line("testgdi_drawing.log", line); }

std::string narrow(LPCWSTR s) {
  std::string out;
  for (; s && *s; ++s) out += char(*s < 128 ? *s : '?');
  return out;
}

TestPdev* pdev_of(SURFOBJ* pso) { return pso ? reinterpret_cast<TestPdev*>(pso->dhpdev) : nullptr; }

// Only a device surface spools.
void write(TestPdev* p, const void* bytes, DWORD n) {
  if (!p || !p->band_so) return;
  DWORD written = 0;
  WritePrinter(p->printer, const_cast<void*>(bytes), n, &written);
}

// Rows [first, last) of the band bitmap as they are in memory.
void write_rows(TestPdev* p, LONG first, LONG last) {
  if (!p || !p->band_so) return;
  SURFOBJ* so = p->band_so;
  for (LONG y = first; y < last; ++y)
    write(p, static_cast<BYTE*>(so->pvScan0) + ptrdiff_t(y) * so->lDelta, DWORD(kWidth / 8));
}

std::string hex(ULONG v) {
  std::ostringstream out;
  out << std::uppercase << std::hex << v;
  return out.str();
}

// The complexity, and the bounds of a clip that cuts.
std::string clip(CLIPOBJ* co) {
  if (!co) return " clip=none";
  std::string s = " clip=" + std::to_string(co->iDComplexity);
  if (co->iDComplexity == DC_TRIVIAL) return s;
  const RECTL& b = co->rclBounds;
  return s + " bounds=" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
         std::to_string(b.bottom);
}

// The solid colour, or the dither realisation GDI asks the driver for.
std::string brush(BRUSHOBJ* bo) {
  if (!bo) return " brush=none";
  std::string s = " solid=" + hex(bo->iSolidColor);
  if (bo->iSolidColor == 0xFFFFFFFF) s += BRUSHOBJ_pvGetRbrush(bo) ? " realized" : " unrealized";
  return s;
}

std::string source(SURFOBJ* src, XLATEOBJ* xlo) {
  if (!src) return " src=none";
  std::string s = " src=" + std::to_string(src->iBitmapFormat);
  ULONG colours[4] = {};
  ULONG n = xlo ? XLATEOBJ_cGetPalette(xlo, XO_SRCPALETTE, 4, colours) : 0;
  s += " pal=" + std::to_string(n);
  for (ULONG i = 0; i < n && i < 2; ++i) s += ":" + hex(colours[i]);
  return s;
}

std::string rect(const RECTL* r) {
  if (!r) return " rect=none";
  return " rect=" + std::to_string(r->left) + "," + std::to_string(r->top) + "," + std::to_string(r->right) + "," +
         std::to_string(r->bottom);
}

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR port, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                  DEVINFO* info, HDEV, LPWSTR device, HANDLE printer) {
  DWORD needed = 0;
  bool printer_ok = !GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  log("DrvEnablePDEV device=" + narrow(device) + " port=" + narrow(port) + " caps=" + std::to_string(cjCaps) +
      " devinfo=" + std::to_string(cjDevInfo) + " patterns=" + std::to_string(cPat) + " printer=" +
      (printer_ok ? "ok" : "bad") + " orientation=" + (pdm ? std::to_string(pdm->dmOrientation) : std::string("none")));
  auto* p = new TestPdev;
  p->printer = printer;
  ULONG colours[2] = {0x000000, 0xFFFFFF};
  p->palette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
  GDIINFO gi{};
  gi.ulVersion = GDI_DRIVER_VERSION;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzRes = kWidth;
  gi.ulVertRes = ULONG(rows());
  gi.cBitsPixel = gi.cPlanes = 1;
  gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
  gi.szlPhysSize = {kWidth, rows()};
  std::memcpy(caps, &gi, std::min<size_t>(cjCaps, sizeof gi));
  DEVINFO di{};
  di.flGraphicsCaps = bits("Caps", 0);
  di.iDitherFormat = BMF_1BPP;
  di.hpalDefault = p->palette;
  std::memcpy(info, &di, std::min<size_t>(cjDevInfo, sizeof di));
  for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(p);
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  log(std::string("DrvCompletePDEV hdev=") + (hdev ? "ok" : "null"));
  reinterpret_cast<TestPdev*>(dhpdev)->hdev = hdev;
}

HSURF EnableBitmapSurface(TestPdev* p) {
  HBITMAP bm = EngCreateBitmap(SIZEL{kWidth, kBitmapRows}, kWidth / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
  p->surface = reinterpret_cast<HSURF>(bm);
  if (!bm || !EngAssociateSurface(p->surface, p->hdev, bits("Hooks", 0))) return nullptr;
  return p->surface;
}

HSURF EnableSurface(DHPDEV dhpdev) {
  log("DrvEnableSurface");
  auto* p = reinterpret_cast<TestPdev*>(dhpdev);
  if (bitmap_surface()) return EnableBitmapSurface(p);
  p->band = EngCreateBitmap(SIZEL{kWidth, kDeviceRows}, kWidth / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!p->band || !EngAssociateSurface(reinterpret_cast<HSURF>(p->band), p->hdev, 0)) return nullptr;
  p->band_so = EngLockSurface(reinterpret_cast<HSURF>(p->band));
  p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{kWidth, kDeviceRows}, BMF_1BPP);
  if (!p->surface || !EngAssociateSurface(p->surface, p->hdev, bits("Hooks", HOOK_BITBLT | HOOK_TEXTOUT)))
    return nullptr;
  if (mode() == "banding") EngMarkBandingSurface(p->surface);
  return p->surface;
}

void DisableSurface(DHPDEV dhpdev) {
  log("DrvDisableSurface");
  auto* p = reinterpret_cast<TestPdev*>(dhpdev);
  if (p->band_so) EngUnlockSurface(p->band_so);
  if (p->band) EngDeleteSurface(reinterpret_cast<HSURF>(p->band));
  if (p->surface) EngDeleteSurface(p->surface);
  p->band_so = nullptr;
  p->band = nullptr;
  p->surface = nullptr;
}

void DisablePDEV(DHPDEV dhpdev) {
  log("DrvDisablePDEV");
  auto* p = reinterpret_cast<TestPdev*>(dhpdev);
  EngDeletePalette(p->palette);
  delete p;
}

BOOL ResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev) {
  auto* old_p = reinterpret_cast<TestPdev*>(old_pdev);
  log("DrvResetPDEV job=" + std::to_string(old_p->job));
  reinterpret_cast<TestPdev*>(new_pdev)->job = old_p->job;
  return TRUE;
}

BOOL StartDoc(SURFOBJ* pso, LPWSTR name, DWORD job) {
  TestPdev* p = pdev_of(pso);
  log("DrvStartDoc doc=" + narrow(name) + " job=" + std::to_string(job) +
      " surface=" + (p && pso->hsurf == p->surface ? "ok" : "bad"));
  if (p) p->job = job;
  return TRUE;
}

BOOL StartPage(SURFOBJ*) {
  log("DrvStartPage");
  return TRUE;
}

BOOL SendPage(SURFOBJ* pso) {
  log("DrvSendPage");
  TestPdev* p = pdev_of(pso);
  write_rows(p, 0, kDeviceRows);
  write(p, "\x0C", 1);
  return TRUE;
}

BOOL StartBanding(SURFOBJ* pso, POINTL* origin) {
  log("DrvStartBanding");
  pdev_of(pso)->band_index = 0;
  *origin = POINTL{0, 0};
  return TRUE;
}

BOOL NextBand(SURFOBJ* pso, POINTL* origin) {
  TestPdev* p = pdev_of(pso);
  log("DrvNextBand " + std::to_string(p->band_index));
  write_rows(p, p->band_index * kBandRows, (p->band_index + 1) * kBandRows);
  if (++p->band_index * kBandRows < kDeviceRows) {
    *origin = POINTL{0, p->band_index * kBandRows};
    return TRUE;
  }
  write(p, "\x0C", 1);
  *origin = POINTL{-1, -1};
  return TRUE;
}

BOOL EndDoc(SURFOBJ* pso, FLONG fl) {
  log("DrvEndDoc flags=" + std::to_string(fl));
  write(pdev_of(pso), "END", 3);
  return TRUE;
}

ULONG Escape(SURFOBJ* pso, ULONG code, ULONG cj_in, PVOID in, ULONG cj_out, PVOID) {
  log("DrvEscape code=" + std::to_string(code) + " in=" + std::to_string(cj_in) + " out=" + std::to_string(cj_out));
  if (code == QUERYESCSUPPORT) return cj_in >= 4 && *static_cast<DWORD*>(in) == kPrivateEscape;
  if (code != kPrivateEscape) return 0;
  write(pdev_of(pso), in, cj_in);
  return cj_in;
}

BOOL RealizeBrush(BRUSHOBJ* bo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  log_drawing("DrvRealizeBrush hatch=" + hex(iHatch));
  return BRUSHOBJ_pvAllocRbrush(bo, 4) != nullptr;
}

BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* r, POINTL* pt, POINTL* mpt,
            BRUSHOBJ* bo, POINTL* org, ROP4 rop) {
  log_drawing("DrvBitBlt rop=" + hex(rop) + clip(co) + source(src, xlo) + brush(bo) + rect(r));
  return EngBitBlt(dst, src, mask, co, xlo, r, pt, mpt, bo, org, rop);
}

BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* r, POINTL* pt) {
  log_drawing("DrvCopyBits" + clip(co) + source(src, xlo) + rect(r));
  return EngCopyBits(dst, src, co, xlo, r, pt);
}

std::string stretch(COLORADJUSTMENT* ca, POINTL* org, ULONG mode) {
  return " mode=" + std::to_string(mode) + " ca=" + (ca ? std::to_string(ca->caSize) : std::string("none")) +
         " org=" + (org ? std::to_string(org->x) + "," + std::to_string(org->y) : std::string("none"));
}

BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca, POINTL* org,
                RECTL* rd, RECTL* rs, POINTL* mpt, ULONG mode) {
  log_drawing("DrvStretchBlt" + stretch(ca, org, mode) + clip(co) + source(src, xlo) + rect(rd));
  return EngStretchBlt(dst, src, mask, co, xlo, ca, org, rd, rs, mpt, mode);
}

BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca,
                   POINTL* org, RECTL* rd, RECTL* rs, POINTL* mpt, ULONG mode, BRUSHOBJ* bo, ROP4 rop) {
  log_drawing("DrvStretchBltROP rop=" + hex(rop) + stretch(ca, org, mode) + clip(co) + source(src, xlo) + rect(rd));
  return EngStretchBltROP(dst, src, mask, co, xlo, ca, org, rd, rs, mpt, mode, bo, rop);
}

BOOL Paint(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* org, MIX mix) {
  log_drawing("DrvPaint mix=" + hex(mix) + clip(co) + brush(bo));
  return EngPaint(so, co, bo, org, mix);
}

BOOL LineTo(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* r, MIX mix) {
  log_drawing("DrvLineTo mix=" + hex(mix) + clip(co) + brush(bo) + " from=" + std::to_string(x1) + "," +
              std::to_string(y1) + " to=" + std::to_string(x2) + "," + std::to_string(y2));
  return EngLineTo(so, co, bo, x1, y1, x2, y2, r, mix);
}

BOOL StrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL* org, LINEATTRS* la,
                MIX mix) {
  log_drawing("DrvStrokePath mix=" + hex(mix) + clip(co) + brush(bo) +
              " geometric=" + std::to_string(la->fl & LA_GEOMETRIC) + " styles=" + std::to_string(la->cstyle));
  return EngStrokePath(so, po, co, xo, bo, org, la, mix);
}

BOOL FillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* org, MIX mix, FLONG fl) {
  log_drawing("DrvFillPath mix=" + hex(mix) + clip(co) + brush(bo) + " mode=" + std::to_string(fl));
  return EngFillPath(so, po, co, bo, org, mix, fl);
}

BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* pen, LINEATTRS* la,
                       BRUSHOBJ* fill, POINTL* org, MIX mix, FLONG fl) {
  log_drawing("DrvStrokeAndFillPath mix=" + hex(mix) + clip(co) + brush(fill) + " mode=" + std::to_string(fl));
  return EngStrokeAndFillPath(so, po, co, xo, pen, la, fill, org, mix, fl);
}

BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL* org, MIX mix) {
  log_drawing("DrvTextOut mix=" + hex(mix) + clip(co) + " glyphs=" + std::to_string(str->cGlyphs) + brush(fore) +
              " opaque" + rect(opaque));
  return EngTextOut(so, str, fo, co, extra, opaque, fore, back, org, mix);
}

BOOL PlgBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca, POINTL* org,
            POINTFIX* fx, RECTL* rs, POINTL* mpt, ULONG mode) {
  log_drawing("DrvPlgBlt" + stretch(ca, org, mode) + clip(co) + source(src, xlo) +
              " p0=" + std::to_string(fx[0].x / 16) + "," + std::to_string(fx[0].y / 16));
  return EngPlgBlt(dst, src, mask, co, xlo, ca, org, fx, rs, mpt, mode);
}

BOOL AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* rd, RECTL* rs, BLENDOBJ* blend) {
  log_drawing("DrvAlphaBlend alpha=" + std::to_string(blend->BlendFunction.SourceConstantAlpha) + clip(co) +
              source(src, xlo) + rect(rd));
  return EngAlphaBlend(dst, src, co, xlo, rd, rs, blend);
}

BOOL TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* rd, RECTL* rs, ULONG trans,
                    ULONG reserved) {
  log_drawing("DrvTransparentBlt trans=" + hex(trans) + clip(co) + source(src, xlo) + rect(rd));
  return EngTransparentBlt(dst, src, co, xlo, rd, rs, trans, reserved);
}

BOOL GradientFill(SURFOBJ* dst, CLIPOBJ* co, XLATEOBJ* xlo, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm, RECTL* ext,
                  POINTL* org, ULONG mode) {
  log_drawing("DrvGradientFill mode=" + std::to_string(mode) + " vertices=" + std::to_string(nv) + clip(co) +
              rect(ext));
  return EngGradientFill(dst, co, xlo, v, nv, mesh, nm, ext, org, mode);
}

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(&DisablePDEV)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(&EnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(&DisableSurface)},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(&ResetPDEV)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&StartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&EndDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&StartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&SendPage)},
    {INDEX_DrvStartBanding, reinterpret_cast<PFN>(&StartBanding)},
    {INDEX_DrvNextBand, reinterpret_cast<PFN>(&NextBand)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&Escape)},
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(&RealizeBrush)},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&BitBlt)},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&CopyBits)},
    {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&StretchBlt)},
    {INDEX_DrvStretchBltROP, reinterpret_cast<PFN>(&StretchBltROP)},
    {INDEX_DrvPaint, reinterpret_cast<PFN>(&Paint)},
    {INDEX_DrvLineTo, reinterpret_cast<PFN>(&LineTo)},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&StrokePath)},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(&FillPath)},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&StrokeAndFillPath)},
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(&TextOut)},
    {INDEX_DrvPlgBlt, reinterpret_cast<PFN>(&PlgBlt)},
    {INDEX_DrvAlphaBlend, reinterpret_cast<PFN>(&AlphaBlend)},
    {INDEX_DrvTransparentBlt, reinterpret_cast<PFN>(&TransparentBlt)},
    {INDEX_DrvGradientFill, reinterpret_cast<PFN>(&GradientFill)},
};

}  // namespace

BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  std::ostringstream version;
  version << std::hex << iEngineVersion;
  log("DrvEnableDriver engine=" + version.str() + " cj=" + std::to_string(cj));
  std::string m = mode();
  if (m == "refuse") {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  pded->iDriverVersion = m == "old" ? 0x10000 : DDI_DRIVER_VERSION_NT5_01_SP1;
  pded->c = sizeof(kTable) / sizeof(kTable[0]);
  pded->pdrvfn = kTable;
  return TRUE;
}

void WINAPI DrvDisableDriver(void) { log("DrvDisableDriver"); }
