// A caller's or a stored DEVMODE is outside input: whatever its bytes and sizes, the header check,
// the stored-copy read and the merge stay inside the record and leave every merged setting in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/control.h>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"

namespace {

constexpr LPCWSTR kPrinterName = u"\\\\server\\Label Printer,winspool";

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Every setting the merge takes is held to its range.
void CheckMerged(const DEVMODE_BUFFER& b) {
  const PRIVATE_DEVMODE& dm = b.dm;
  Require(dm.dmPublic.dmSize == kPublicDevModeSize && dm.dmPublic.dmDriverExtra == kPrivateDevModeSize);
  Require(dm.dmPublic.dmOrientation == DMORIENT_PORTRAIT || dm.dmPublic.dmOrientation == DMORIENT_LANDSCAPE);
  Require(FindTapeRow(dm.dmPublic.dmPaperSize) >= 0);
  Require(dm.dmPublic.dmCopies >= 1 && dm.dmPublic.dmCopies <= kMaxCopies);
  Require(dm.mirrorIndex >= 0 && dm.mirrorIndex <= 1);
  Require(dm.threshold >= 0 && dm.threshold <= 255);
  Require(dm.density >= -3 && dm.density <= 3);
  Require(dm.ditherId >= kDitherCoarse && dm.ditherId <= kDitherBlackWhite);
  Require(dm.tapeCutIndex >= 0 && dm.tapeCutIndex <= 2);
  Require(dm.halfCutIndex >= 0 && dm.halfCutIndex <= 1);
  Require(dm.halfCutContinuousIndex >= 0 && dm.halfCutContinuousIndex <= 1);
  Require(dm.cutLabelShiftWidth >= -5 && dm.cutLabelShiftWidth <= 5);
  Require(dm.cutLabelShiftLength >= -5 && dm.cutLabelShiftLength <= 5);
  Require(dm.resolutionIndex >= 0 && dm.resolutionIndex < GetResolutionCount());
  Require(dm.dmPublic.dmPrintQuality > 0);
  if (dm.appMarker == kAppMarker) {
    Require(dm.appLabelLength >= kMinLabelLength && dm.appLabelLength <= kMaxLabelLength);
    Require(dm.appOffset >= 0 && dm.appOffset <= kMaxLabelLength);
  }
}

// The caller's bytes as an application would hand them over: exactly what its sizes declare.
std::vector<uint8_t> AsDeclared(std::span<const uint8_t> data) {
  constexpr size_t kHeader = offsetof(DEVMODEW, dmFields);
  std::vector<uint8_t> header(kHeader, 0);
  std::memcpy(header.data(), data.data(), std::min(data.size(), kHeader));
  size_t declared = static_cast<size_t>(header[68] | (header[69] << 8)) + (header[70] | (header[71] << 8));
  std::vector<uint8_t> bytes(std::max(declared, kHeader), 0);
  std::memcpy(bytes.data(), data.data(), std::min(data.size(), bytes.size()));
  return bytes;
}

// The data laid over the driver's own record behind its header, so that the merge runs on arbitrary
// settings rather than stopping at the header check.
std::vector<uint8_t> OverDefaults(std::span<const uint8_t> data, const DEVMODE_BUFFER& defaults) {
  std::vector<uint8_t> bytes(sizeof(PRIVATE_DEVMODE));
  std::memcpy(bytes.data(), &defaults.dm, bytes.size());
  constexpr size_t kBody = offsetof(DEVMODEW, dmFields);
  std::memcpy(bytes.data() + kBody, data.data(), std::min(data.size(), bytes.size() - kBody - 4));
  return bytes;
}

void MergeInto(std::vector<uint8_t>& caller, const DEVMODE_BUFFER& defaults) {
  auto* dm = reinterpret_cast<DEVMODEW*>(caller.data());
  DEVMODE_BUFFER merged = defaults;
  DWORD check = CheckDevModeHeader(dm, kPrinterName) & DevModeFaultMask();
  MergeDevMode(&merged, dm, nullptr, kPrinterName, check);
  CheckMerged(merged);
  merged = defaults;
  MergeDevModeEx(&merged, dm, nullptr, nullptr, check, kMergeCopiesNeedField);
  CheckMerged(merged);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string root = (std::filesystem::temp_directory_path() / "orbell-fuzz-devmode-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  static std::string machine = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(machine, ec);
  });
  winplat::UseMachine(root);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  static const DEVMODE_BUFFER defaults = [] {
    DEVMODE_BUFFER b{};
    BuildDefaultDevMode(&b, nullptr, kPrinterName);
    return b;
  }();

  CheckDevModeHeaderBytes(input, kPrinterName);
  CheckDevModeHeaderBytes(input, nullptr);

  // The spooler's stored copy: bounded by the bytes it returned.
  DEVMODE_BUFFER stored{};
  if (CopyStoredDevMode(&stored, input) &&
      CheckDevModeHeaderBytes({reinterpret_cast<const BYTE*>(&stored.dm), sizeof(stored.dm)}, kPrinterName) == 0) {
    ClampDevModeIndices(&stored.dm);
    InitPublicDevMode(&stored, kPrinterName);
    Require(stored.dm.resolutionIndex >= 0 && stored.dm.resolutionIndex < GetResolutionCount());
  }

  std::vector<uint8_t> declared = AsDeclared(input);
  MergeInto(declared, defaults);
  std::vector<uint8_t> over = OverDefaults(input, defaults);
  MergeInto(over, defaults);

  // The user-interface library's document-properties merge; DM_UPDATE would only add printer-data
  // writes and a broadcast per run.
  constexpr DWORD kModes = DM_IN_BUFFER | DM_OUT_BUFFER | kMergeModeInput | kMergeModeWholeBuffer;
  DWORD mode = (size ? data[size - 1] : 0u) * 0x101u & kModes;
  std::vector<uint8_t> out(sizeof(DEVMODE_BUFFER));
  for (std::vector<uint8_t>* in : {&declared, &over}) {
    LONG rc = GetMergedDevMode(reinterpret_cast<DEVMODEW*>(out.data()), reinterpret_cast<DEVMODEW*>(in->data()),
                               nullptr, kPrinterName, mode);
    Require(rc == (mode ? 1 : static_cast<LONG>(sizeof(DEVMODE_BUFFER))));
  }
  return 0;
}
