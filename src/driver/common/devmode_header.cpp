#include <algorithm>
#include <string>
#include <string_view>

#include "driver/common/devmode.h"
#include "driver/common/devmode_fields.h"
#include "driver/common/os_version.h"

namespace {

constexpr size_t kSpecVersionOffset = offsetof(DEVMODEW, dmSpecVersion);
constexpr size_t kDriverVersionOffset = offsetof(DEVMODEW, dmDriverVersion);
constexpr size_t kSizeOffset = offsetof(DEVMODEW, dmSize);
constexpr size_t kExtraOffset = offsetof(DEVMODEW, dmDriverExtra);
// Every DEVMODE carries its header up to dmFields; the sizes in it say how much follows.
constexpr size_t kHeaderBytes = offsetof(DEVMODEW, dmFields);
constexpr int kNameChars = 259;

// The part of a name after its last backslash, up to its first comma.
std::u16string_view NamePart(std::u16string_view name) {
  size_t slash = name.rfind(u'\\');
  if (slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  return name.substr(0, std::min(name.find(u','), static_cast<size_t>(kNameChars)));
}

// dmDeviceName as far as the bytes hold it, never past its 32 characters.
std::u16string DeviceName(std::span<const BYTE> dm) {
  std::u16string name;
  for (size_t i = 0; i < CCHDEVICENAME && 2 * i + 2 <= dm.size(); ++i) {
    WCHAR c = ReadLe16(dm, 2 * i);
    if (!c) break;
    name.push_back(c);
  }
  return name;
}

// The bytes a caller's DEVMODE vouches for: its header and what its sizes declare.
std::span<const BYTE> DeclaredBytes(const DEVMODEW* dm) {
  size_t declared = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  return {reinterpret_cast<const BYTE*>(dm), std::max(declared, kHeaderBytes)};
}

}  // namespace

DWORD DevModeFaultMask() {
  return GetOsVersionCode() < kOsVista ? kDevModeAllFaults : kDevModeAllFaults & ~kDevModeOtherPrinter;
}

bool DeviceNameMatches(std::span<const BYTE> dm, LPCWSTR printerName) {
  if (!printerName) return true;
  std::u16string device = DeviceName(dm);
  std::u16string_view a = NamePart(printerName), b = NamePart(device);
  size_t n = std::min(a.size(), b.size());
  return n == 0 || a.substr(0, n) == b.substr(0, n);
}

DWORD CheckDevModeHeaderBytes(std::span<const BYTE> dm, LPCWSTR printerName) {
  DWORD faults = 0;
  if (ReadLe16(dm, kSpecVersionOffset) != kDevModeSpecVersion) faults |= kDevModeBadSpecVersion;
  if (ReadLe16(dm, kDriverVersionOffset) != kDevModeDriverVersion) faults |= kDevModeBadDriverVersion;
  if (ReadLe16(dm, kSizeOffset) != kPublicDevModeSize) faults |= kDevModeBadSize;
  if (ReadLe16(dm, kExtraOffset) != kPrivateDevModeSize) faults |= kDevModeBadExtra;
  // Sizes that are not the driver's say nothing about where a signature would be: it is looked for
  // only at this model's offset, inside bytes that really are there.
  bool ownSizes = !(faults & (kDevModeBadSize | kDevModeBadExtra)) && dm.size() >= kRecordSizes.devModeSize;
  if (!ownSizes || ReadLe32(dm, kRecordSizes.signatureOffset) != kDevModeSignature) faults |= kDevModeBadSignature;
  if (!DeviceNameMatches(dm, printerName)) faults |= kDevModeOtherPrinter;
  return faults;
}

DWORD CheckDevModeHeader(const DEVMODEW* dm, LPCWSTR printerName) {
  if (!dm) return kDevModeAllFaults;
  return CheckDevModeHeaderBytes(DeclaredBytes(dm), printerName);
}

bool IsValidDevMode(const DEVMODEW* dm, LPCWSTR printerName) { return CheckDevModeHeader(dm, printerName) == 0; }

bool IsDriverDevMode(const DEVMODEW* dm) { return CheckDevModeHeader(dm, nullptr) == 0; }
