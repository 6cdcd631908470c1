// A graphics driver that records what each drawing hook receives. Its surface is an engine bitmap of
// 64 x 32 pixels at 1 bpp (palette black, white) hooked with machine.ini [recgdi] Hooks (hexadecimal
// HOOK_* bits); [recgdi] Caps adds GCAPS_* bits to its DEVINFO. Each hook appends one line to
// <machine>/log/recgdi.log and lets the engine draw, so pixels land in the surface as well.
#include <winddi.h>
#include <windows.h>
#include <winplat/api/ddi_blt.h>
#include <winplat/api/ddi_path.h>
#include <winplat/control.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr LONG kWidth = 64, kHeight = 32;

struct Device {
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
};

ULONG setting(const char* key) { return ULONG(std::stoul(winplat::MachineSetting("recgdi", key, "0"), nullptr, 16)); }

void log(const std::string& line) {
  std::ofstream(winplat::MachineRoot() / "log" / "recgdi.log", std::ios::app) << line << "\n";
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

DHPDEV EnablePDEV(DEVMODEW*, LPWSTR, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                  DEVINFO* info, HDEV, LPWSTR, HANDLE) {
  auto* d = new Device;
  ULONG colours[2] = {0x000000, 0xFFFFFF};
  d->palette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
  GDIINFO gi{};
  gi.ulVersion = GDI_DRIVER_VERSION;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzRes = kWidth;
  gi.ulVertRes = kHeight;
  gi.cBitsPixel = gi.cPlanes = 1;
  gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
  std::memcpy(caps, &gi, std::min<size_t>(cjCaps, sizeof gi));
  DEVINFO di{};
  di.flGraphicsCaps = setting("Caps");
  di.iDitherFormat = BMF_1BPP;
  di.hpalDefault = d->palette;
  std::memcpy(info, &di, std::min<size_t>(cjDevInfo, sizeof di));
  for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(d);
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) { reinterpret_cast<Device*>(dhpdev)->hdev = hdev; }

HSURF EnableSurface(DHPDEV dhpdev) {
  auto* d = reinterpret_cast<Device*>(dhpdev);
  HBITMAP bm = EngCreateBitmap(SIZEL{kWidth, kHeight}, kWidth / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
  d->surface = reinterpret_cast<HSURF>(bm);
  if (!bm || !EngAssociateSurface(d->surface, d->hdev, setting("Hooks"))) return nullptr;
  return d->surface;
}

void DisableSurface(DHPDEV dhpdev) {
  auto* d = reinterpret_cast<Device*>(dhpdev);
  if (d->surface) EngDeleteSurface(d->surface);
  d->surface = nullptr;
}

void DisablePDEV(DHPDEV dhpdev) {
  auto* d = reinterpret_cast<Device*>(dhpdev);
  EngDeletePalette(d->palette);
  delete d;
}

BOOL StartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
BOOL StartPage(SURFOBJ*) { return TRUE; }
BOOL SendPage(SURFOBJ*) { return TRUE; }
BOOL EndDoc(SURFOBJ*, FLONG) { return TRUE; }

BOOL RealizeBrush(BRUSHOBJ* bo, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG iHatch) {
  log("DrvRealizeBrush hatch=" + hex(iHatch));
  return BRUSHOBJ_pvAllocRbrush(bo, 4) != nullptr;
}

BOOL BitBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* r, POINTL* pt, POINTL* mpt,
            BRUSHOBJ* bo, POINTL* org, ROP4 rop) {
  log("DrvBitBlt rop=" + hex(rop) + clip(co) + source(src, xlo) + brush(bo) + rect(r));
  return EngBitBlt(dst, src, mask, co, xlo, r, pt, mpt, bo, org, rop);
}

BOOL CopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* r, POINTL* pt) {
  log("DrvCopyBits" + clip(co) + source(src, xlo) + rect(r));
  return EngCopyBits(dst, src, co, xlo, r, pt);
}

std::string stretch(COLORADJUSTMENT* ca, POINTL* org, ULONG mode) {
  return " mode=" + std::to_string(mode) + " ca=" + (ca ? std::to_string(ca->caSize) : std::string("none")) +
         " org=" + (org ? std::to_string(org->x) + "," + std::to_string(org->y) : std::string("none"));
}

BOOL StretchBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca, POINTL* org,
                RECTL* rd, RECTL* rs, POINTL* mpt, ULONG mode) {
  log("DrvStretchBlt" + stretch(ca, org, mode) + clip(co) + source(src, xlo) + rect(rd));
  return EngStretchBlt(dst, src, mask, co, xlo, ca, org, rd, rs, mpt, mode);
}

BOOL StretchBltROP(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca,
                   POINTL* org, RECTL* rd, RECTL* rs, POINTL* mpt, ULONG mode, BRUSHOBJ* bo, ROP4 rop) {
  log("DrvStretchBltROP rop=" + hex(rop) + stretch(ca, org, mode) + clip(co) + source(src, xlo) + rect(rd));
  return EngStretchBltROP(dst, src, mask, co, xlo, ca, org, rd, rs, mpt, mode, bo, rop);
}

BOOL Paint(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* org, MIX mix) {
  log("DrvPaint mix=" + hex(mix) + clip(co) + brush(bo));
  return EngPaint(so, co, bo, org, mix);
}

BOOL LineTo(SURFOBJ* so, CLIPOBJ* co, BRUSHOBJ* bo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* r, MIX mix) {
  log("DrvLineTo mix=" + hex(mix) + clip(co) + brush(bo) + " from=" + std::to_string(x1) + "," + std::to_string(y1) +
      " to=" + std::to_string(x2) + "," + std::to_string(y2));
  return EngLineTo(so, co, bo, x1, y1, x2, y2, r, mix);
}

BOOL StrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL* org, LINEATTRS* la,
                MIX mix) {
  log("DrvStrokePath mix=" + hex(mix) + clip(co) + brush(bo) + " geometric=" + std::to_string(la->fl & LA_GEOMETRIC) +
      " styles=" + std::to_string(la->cstyle));
  return EngStrokePath(so, po, co, xo, bo, org, la, mix);
}

BOOL FillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* org, MIX mix, FLONG fl) {
  log("DrvFillPath mix=" + hex(mix) + clip(co) + brush(bo) + " mode=" + std::to_string(fl));
  return EngFillPath(so, po, co, bo, org, mix, fl);
}

BOOL StrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* pen, LINEATTRS* la,
                       BRUSHOBJ* fill, POINTL* org, MIX mix, FLONG fl) {
  log("DrvStrokeAndFillPath mix=" + hex(mix) + clip(co) + brush(fill) + " mode=" + std::to_string(fl));
  return EngStrokeAndFillPath(so, po, co, xo, pen, la, fill, org, mix, fl);
}

BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque, BRUSHOBJ* fore,
             BRUSHOBJ* back, POINTL* org, MIX mix) {
  log("DrvTextOut mix=" + hex(mix) + clip(co) + " glyphs=" + std::to_string(str->cGlyphs) + brush(fore) + " opaque" +
      rect(opaque));
  return EngTextOut(so, str, fo, co, extra, opaque, fore, back, org, mix);
}

BOOL PlgBlt(SURFOBJ* dst, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* co, XLATEOBJ* xlo, COLORADJUSTMENT* ca, POINTL* org,
            POINTFIX* fx, RECTL* rs, POINTL* mpt, ULONG mode) {
  log("DrvPlgBlt" + stretch(ca, org, mode) + clip(co) + source(src, xlo) + " p0=" + std::to_string(fx[0].x / 16) + "," +
      std::to_string(fx[0].y / 16));
  return EngPlgBlt(dst, src, mask, co, xlo, ca, org, fx, rs, mpt, mode);
}

BOOL AlphaBlend(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* rd, RECTL* rs, BLENDOBJ* blend) {
  log("DrvAlphaBlend alpha=" + std::to_string(blend->BlendFunction.SourceConstantAlpha) + clip(co) + source(src, xlo) +
      rect(rd));
  return EngAlphaBlend(dst, src, co, xlo, rd, rs, blend);
}

BOOL TransparentBlt(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xlo, RECTL* rd, RECTL* rs, ULONG trans,
                    ULONG reserved) {
  log("DrvTransparentBlt trans=" + hex(trans) + clip(co) + source(src, xlo) + rect(rd));
  return EngTransparentBlt(dst, src, co, xlo, rd, rs, trans, reserved);
}

BOOL GradientFill(SURFOBJ* dst, CLIPOBJ* co, XLATEOBJ* xlo, TRIVERTEX* v, ULONG nv, PVOID mesh, ULONG nm, RECTL* ext,
                  POINTL* org, ULONG mode) {
  log("DrvGradientFill mode=" + std::to_string(mode) + " vertices=" + std::to_string(nv) + clip(co) + rect(ext));
  return EngGradientFill(dst, co, xlo, v, nv, mesh, nm, ext, org, mode);
}

DRVFN kTable[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(&DisablePDEV)},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(&EnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(&DisableSurface)},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&StartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&EndDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&StartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&SendPage)},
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

BOOL WINAPI DrvEnableDriver(ULONG, ULONG, DRVENABLEDATA* pded) {
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
  pded->c = sizeof(kTable) / sizeof(kTable[0]);
  pded->pdrvfn = kTable;
  return TRUE;
}

void WINAPI DrvDisableDriver(void) {}
