#include <algorithm>

#include "driver/common/devmode.h"
#include "driver/common/devmode_fields.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/model_tables.h"
#include "driver/common/printer_info.h"
#include "driver/common/spooler_buffer.h"

namespace {

constexpr WCHAR kPrivateDevModeValue[] = u"Private DevMode";
constexpr DWORD kPrivateValueSize = sizeof(DEVMODE_BUFFER::privateValue);

struct IndexLimit {
  INT32 PRIVATE_DEVMODE::*field;
  int (*count)();
  INT32 fallback;
};

int TapeCutRows() { return GetOptionRowCount(kTapeCutTable); }
int HalfCutRows() { return GetOptionRowCount(kHalfCutTable); }
int HalfCutContinuousRows() { return GetOptionRowCount(kHalfCutContinuousTable); }
int MirrorRows() { return GetOptionRowCount(kMirrorTable); }

// A stored copy indexes the model's tables with these; an index from another build or a damaged
// record would select no row.
constexpr IndexLimit kIndexLimits[] = {
    {&PRIVATE_DEVMODE::resolutionIndex, GetResolutionCount, kDefaultSettings.resolutionIndex},
    {&PRIVATE_DEVMODE::tapeCutIndex, TapeCutRows, kDefaultSettings.tapeCutIndex},
    {&PRIVATE_DEVMODE::halfCutIndex, HalfCutRows, kDefaultSettings.halfCutIndex},
    {&PRIVATE_DEVMODE::halfCutContinuousIndex, HalfCutContinuousRows, kDefaultSettings.halfCutContinuousIndex},
    {&PRIVATE_DEVMODE::mirrorIndex, MirrorRows, kDefaultSettings.mirrorIndex},
};

// The spooler trusts its stored DEVMODE only while "Private DevMode" exists with exactly 4 bytes.
bool ReadPrivateValue(DEVMODE_BUFFER* buffer, HANDLE printer) {
  DWORD type = 0, size = 0;
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(kPrivateDevModeValue), &type, buffer->privateValue,
                             kPrivateValueSize, &size);
  return rc == ERROR_SUCCESS && size == kPrivateValueSize;
}

bool AcceptStored(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName) {
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 2) || !info.as<PRINTER_INFO_2W>()) return false;
  if (!CopyStoredDevMode(buffer, info.tail(info.as<PRINTER_INFO_2W>()->pDevMode))) return false;
  DWORD faults = CheckDevModeHeaderBytes(DevModeBytesOf(buffer->dm), printerName) & DevModeFaultMask();
  return faults == 0 && ReadPrivateValue(buffer, printer);
}

}  // namespace

bool CopyStoredDevMode(DEVMODE_BUFFER* buffer, std::span<const BYTE> stored) {
  if (!buffer || stored.size() < offsetof(DEVMODEW, dmFields)) return false;
  size_t declared = static_cast<size_t>(ReadLe16(stored, offsetof(DEVMODEW, dmSize))) +
                    ReadLe16(stored, offsetof(DEVMODEW, dmDriverExtra));
  CopyBytes(&buffer->dm, stored.data(), std::min({declared, sizeof(PRIVATE_DEVMODE), stored.size()}));
  return true;
}

void ClampDevModeIndices(PRIVATE_DEVMODE* dm) {
  if (!dm) return;
  for (const IndexLimit& limit : kIndexLimits) {
    INT32& index = dm->*limit.field;
    if (index < 0 || index >= limit.count()) index = limit.fallback;
  }
}

bool ReadPrinterDevMode(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName) {
  if (!buffer) return false;
  ZeroBytes(&buffer->dm, sizeof(buffer->dm));
  if (AcceptStored(buffer, printer, printerName)) {
    ClampDevModeIndices(&buffer->dm);
    KeepStoredDevModeInRange(&buffer->dm);
    return true;
  }
  return BuildDefaultDevMode(buffer, printer, printerName);
}

bool WritePrivateDevModeValue(const DEVMODE_BUFFER* buffer, HANDLE printer) {
  if (!buffer) return false;
  return WritePrinterData(printer, kPrivateDevModeValue, buffer->privateValue, kPrivateValueSize) != 0;
}
