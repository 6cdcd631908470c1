// A tiny graphics driver for the GDI front's tests. It logs every DDI call with what it received to
// <machine>/log/fakegdi.log and writes a few bytes per page with WritePrinter. machine.ini [fakegdi]
// Mode chooses a misbehaviour: "refuse" (DrvEnableDriver fails), "old" (reports DDI version 0x10000),
// "banding" (marks its surface for banding, two bands of 8 rows).
#include <winddi.h>
#include <windows.h>
#include <winplat/control.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr LONG kWidth = 64, kHeight = 16, kBandRows = 8;
constexpr ULONG kPrivateEscape = 0x7777;

struct FakePdev {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HBITMAP band = nullptr;
  SURFOBJ* band_so = nullptr;
  HPALETTE palette = nullptr;
  DWORD job = 0;
  LONG band_index = 0;
};

std::string mode() { return winplat::MachineSetting("fakegdi", "Mode", "normal"); }

void log(const std::string& line) {
  std::ofstream(winplat::MachineRoot() / "log" / "fakegdi.log", std::ios::app) << line << "\n";
}

std::string narrow(LPCWSTR s) {
  std::string out;
  for (; s && *s; ++s) out += char(*s < 128 ? *s : '?');
  return out;
}

FakePdev* pdev_of(SURFOBJ* pso) { return pso ? reinterpret_cast<FakePdev*>(pso->dhpdev) : nullptr; }

void write(FakePdev* p, const void* bytes, DWORD n) {
  DWORD written = 0;
  WritePrinter(p->printer, const_cast<void*>(bytes), n, &written);
}

// Rows [first, last) of the band bitmap as they are in memory.
void write_rows(FakePdev* p, LONG first, LONG last) {
  SURFOBJ* so = p->band_so;
  for (LONG y = first; y < last; ++y)
    write(p, static_cast<BYTE*>(so->pvScan0) + ptrdiff_t(y) * so->lDelta, DWORD(kWidth / 8));
}

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR port, ULONG cPat, HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                  DEVINFO* info, HDEV, LPWSTR device, HANDLE printer) {
  DWORD needed = 0;
  bool printer_ok = !GetPrinterW(printer, 2, nullptr, 0, &needed) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  log("DrvEnablePDEV device=" + narrow(device) + " port=" + narrow(port) + " caps=" + std::to_string(cjCaps) +
      " devinfo=" + std::to_string(cjDevInfo) + " patterns=" + std::to_string(cPat) + " printer=" +
      (printer_ok ? "ok" : "bad") + " orientation=" + (pdm ? std::to_string(pdm->dmOrientation) : std::string("none")));
  auto* p = new FakePdev;
  p->printer = printer;
  ULONG colors[2] = {0x000000, 0xFFFFFF};
  p->palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  GDIINFO gi{};
  gi.ulVersion = GDI_DRIVER_VERSION;
  gi.ulTechnology = DT_RASPRINTER;
  gi.ulHorzRes = kWidth;
  gi.ulVertRes = kHeight;
  gi.cBitsPixel = gi.cPlanes = 1;
  gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
  gi.szlPhysSize = {kWidth, kHeight};
  std::memcpy(caps, &gi, std::min<size_t>(cjCaps, sizeof(gi)));
  DEVINFO di{};
  di.iDitherFormat = BMF_1BPP;
  di.hpalDefault = p->palette;
  std::memcpy(info, &di, std::min<size_t>(cjDevInfo, sizeof(di)));
  for (ULONG i = 0; i < cPat; ++i) patterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(p);
}

void CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  log(std::string("DrvCompletePDEV hdev=") + (hdev ? "ok" : "null"));
  reinterpret_cast<FakePdev*>(dhpdev)->hdev = hdev;
}

HSURF EnableSurface(DHPDEV dhpdev) {
  log("DrvEnableSurface");
  auto* p = reinterpret_cast<FakePdev*>(dhpdev);
  p->band = EngCreateBitmap(SIZEL{kWidth, kHeight}, kWidth / 8, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!p->band || !EngAssociateSurface(reinterpret_cast<HSURF>(p->band), p->hdev, 0)) return nullptr;
  p->band_so = EngLockSurface(reinterpret_cast<HSURF>(p->band));
  p->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), SIZEL{kWidth, kHeight}, BMF_1BPP);
  if (!p->surface || !EngAssociateSurface(p->surface, p->hdev, HOOK_BITBLT | HOOK_TEXTOUT)) return nullptr;
  if (mode() == "banding") EngMarkBandingSurface(p->surface);
  return p->surface;
}

void DisableSurface(DHPDEV dhpdev) {
  log("DrvDisableSurface");
  auto* p = reinterpret_cast<FakePdev*>(dhpdev);
  if (p->band_so) EngUnlockSurface(p->band_so);
  if (p->band) EngDeleteSurface(reinterpret_cast<HSURF>(p->band));
  if (p->surface) EngDeleteSurface(p->surface);
  p->band_so = nullptr;
  p->band = nullptr;
  p->surface = nullptr;
}

void DisablePDEV(DHPDEV dhpdev) {
  log("DrvDisablePDEV");
  auto* p = reinterpret_cast<FakePdev*>(dhpdev);
  EngDeletePalette(p->palette);
  delete p;
}

BOOL ResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev) {
  auto* old_p = reinterpret_cast<FakePdev*>(old_pdev);
  log("DrvResetPDEV job=" + std::to_string(old_p->job));
  reinterpret_cast<FakePdev*>(new_pdev)->job = old_p->job;
  return TRUE;
}

BOOL StartDoc(SURFOBJ* pso, LPWSTR name, DWORD job) {
  FakePdev* p = pdev_of(pso);
  log("DrvStartDoc doc=" + narrow(name) + " job=" + std::to_string(job) +
      " surface=" + (pso->hsurf == p->surface ? "ok" : "bad"));
  p->job = job;
  return TRUE;
}

BOOL StartPage(SURFOBJ*) {
  log("DrvStartPage");
  return TRUE;
}

BOOL SendPage(SURFOBJ* pso) {
  log("DrvSendPage");
  FakePdev* p = pdev_of(pso);
  write_rows(p, 0, kHeight);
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
  FakePdev* p = pdev_of(pso);
  log("DrvNextBand " + std::to_string(p->band_index));
  write_rows(p, p->band_index * kBandRows, (p->band_index + 1) * kBandRows);
  if (++p->band_index * kBandRows < kHeight) {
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
