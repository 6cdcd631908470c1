// What the printer can do, as applications and the spooler ask it: every answer comes from the model
// tables (each tape row is one paper) and from the printer's DEVMODE with the caller's merged in.
#include <windows.h>
#include <winddiui.h>

#include <algorithm>

#include "common/scoped_handles.h"
#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"

namespace {

constexpr DWORD kCapabilityFailed = static_cast<DWORD>(kCapabilityUnsupported);
constexpr DWORD kMergeForCapabilities = kMergeModeWholeBuffer | DM_IN_BUFFER;
constexpr LONG kTrueTypeAsGraphics = 1;
constexpr LONG kEmfCompliant = 1;

// The DEVMODE merged for one call, in a block of its own; empty when memory runs out.
GlobalBlock<DEVMODE_BUFFER> MergeForCall(HANDLE printer, PWSTR deviceName, PDEVMODEW devMode) {
  GlobalBlock<DEVMODE_BUFFER> work = AllocGlobalBlock<DEVMODE_BUFFER>(sizeof(DEVMODE_BUFFER));
  if (work && !GetMergedDevMode(reinterpret_cast<DEVMODEW*>(work.get()), devMode, printer, deviceName,
                                kMergeForCapabilities))
    work.reset();
  return work;
}

DWORD PaperCodes(WORD* out) {
  int rows = GetTapeRowCount();
  for (int i = 0; out && i < rows; ++i) out[i] = static_cast<WORD>(GetPaperCode(i));
  return static_cast<DWORD>(rows);
}

DWORD PaperSizes(const PRIVATE_DEVMODE* dm, POINT* out) {
  int rows = GetTapeRowCount();
  for (int i = 0; out && i < rows; ++i) {
    SIZE size = GetTapeSize(dm, i);
    out[i] = POINT{size.cx, size.cy};
  }
  return static_cast<DWORD>(rows);
}

// The extent as one value, the width in the low and the length in the high 16 bits.
DWORD Extent(SIZE extent, POINT* out) {
  if (out) *out = POINT{extent.cx, extent.cy};
  return static_cast<DWORD>(MAKELONG(extent.cx, extent.cy));
}

DWORD Resolutions(LONG* out) {
  int rows = GetResolutionCount();
  for (ptrdiff_t i = 0; out && i < rows; ++i) out[2 * i] = out[2 * i + 1] = GetDpi(static_cast<int>(i));
  return static_cast<DWORD>(rows);
}

DWORD PaperNames(TABLE_NAME* out) {
  int rows = GetTapeRowCount();
  if (out) GetTapeNames(rows * kTableNameChars, out);
  return static_cast<DWORD>(rows);
}

DWORD Answer(const PRIVATE_DEVMODE* dm, WORD capability, void* out) {
  const DEVMODEW& pub = dm->dmPublic;
  SIZE extent{};
  switch (capability) {
    case DC_FIELDS: return pub.dmFields;
    case DC_PAPERS: return PaperCodes(static_cast<WORD*>(out));
    case DC_PAPERSIZE: return PaperSizes(dm, static_cast<POINT*>(out));
    case DC_MINEXTENT: GetMinimumExtent(&extent); return Extent(extent, static_cast<POINT*>(out));
    case DC_MAXEXTENT: GetMaximumExtent(&extent); return Extent(extent, static_cast<POINT*>(out));
    case DC_SIZE: return pub.dmSize;
    case DC_EXTRA: return pub.dmDriverExtra;
    case DC_VERSION: return pub.dmSpecVersion;
    case DC_DRIVER: return pub.dmDriverVersion;
    case DC_ENUMRESOLUTIONS: return Resolutions(static_cast<LONG*>(out));
    case DC_TRUETYPE: return kTrueTypeAsGraphics;
    case DC_PAPERNAMES:
    case DC_MEDIAREADY: return PaperNames(static_cast<TABLE_NAME*>(out));  // every tape counts as loaded
    case DC_ORIENTATION: return kLandscapeRotation;
    case DC_COPIES: return kMaxCopies;
    case DC_EMF_COMPLIANT: return kEmfCompliant;
    // No paper bins, no duplex, collation, stapling, colour or media types.
    case DC_BINS:
    case DC_DUPLEX:
    case DC_BINNAMES:
    case DC_COLLATE:
    case DC_STAPLE:
    case DC_COLORDEVICE:
    case DC_MEDIATYPENAMES:
    case DC_MEDIATYPES: return kCapabilityLacking;
    default: return kCapabilityFailed;
  }
}

}  // namespace

DWORD WINAPI DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput,
                                   PDEVMODEW pDevMode) {
  GlobalBlock<DEVMODE_BUFFER> work = MergeForCall(hPrinter, pDeviceName, pDevMode);
  if (!work) return kCapabilityFailed;
  return Answer(&work.get()->dm, iDevCap, pvOutput);
}

DWORD WINAPI DrvSplDeviceCaps(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, PVOID pvOutput, DWORD cchBufSize,
                              PDEVMODEW pDevMode) {
  GlobalBlock<DEVMODE_BUFFER> work = MergeForCall(hPrinter, pDeviceName, pDevMode);
  if (!work) return kCapabilityFailed;
  if (iDevCap != DC_PAPERNAMES && iDevCap != DC_MEDIAREADY) return kCapabilityFailed;
  if (!pvOutput) return static_cast<DWORD>(GetTapeRowCount());
  if (cchBufSize < static_cast<DWORD>(kTableNameChars)) return kCapabilityFailed;
  int chars = static_cast<int>(std::min<DWORD>(cchBufSize, INT32_MAX));
  return static_cast<DWORD>(GetTapeNames(chars, static_cast<TABLE_NAME*>(pvOutput)));
}
