#include <algorithm>

#include "driver/common/byte_reader.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/model.h"
#include "driver/common/printer_info.h"
#include "driver/common/spooler_buffer.h"
#include "driver/common/string_helpers.h"

namespace {

enum class ItemSource { kLevel2Text, kDevMode, kAttributes, kLevel5Attributes, kDriverFileFolder,
                        kDriverDirectory, kHelpFile };

struct ItemRow {
  int code;
  ItemSource source;
  LPWSTR PRINTER_INFO_2W::*text;
  bool basic;  // also answered by the second form
};

constexpr ItemRow kItems[] = {
    {kItemDriverName, ItemSource::kLevel2Text, &PRINTER_INFO_2W::pDriverName, true},
    {kItemDriverFileFolder, ItemSource::kDriverFileFolder, nullptr, false},
    {kItemDriverDirectory, ItemSource::kDriverDirectory, nullptr, false},
    {kItemDriverFileFolder2, ItemSource::kDriverFileFolder, nullptr, false},
    {kItemPrintProcessor, ItemSource::kLevel2Text, &PRINTER_INFO_2W::pPrintProcessor, true},
    {kItemDevMode, ItemSource::kDevMode, nullptr, true},
    {kItemDriverName2, ItemSource::kLevel2Text, &PRINTER_INFO_2W::pDriverName, true},
    {kItemPortName, ItemSource::kLevel2Text, &PRINTER_INFO_2W::pPortName, true},
    {kItemAttributes, ItemSource::kAttributes, nullptr, true},
    {kItemPrinterName, ItemSource::kLevel2Text, &PRINTER_INFO_2W::pPrinterName, true},
    {kItemLevel5Attributes, ItemSource::kLevel5Attributes, nullptr, false},
    {kItemDriverFileFolderUi, ItemSource::kDriverFileFolder, nullptr, false},
    {kItemHelpFile, ItemSource::kHelpFile, nullptr, false},
};

// At most size / 2 - 1 characters, so the copy is always terminated.
int CopyItemText(void* buffer, DWORD size, LPCWSTR text) {
  if (!text || size < sizeof(WCHAR)) return 0;
  CopyString(static_cast<LPWSTR>(buffer), static_cast<int>(size / sizeof(WCHAR)), text);
  return 1;
}

int CopyItemDword(void* buffer, DWORD size, DWORD value) {
  if (size < sizeof(DWORD)) return 0;
  CopyBytes(buffer, &value, sizeof(value));
  return 1;
}

// The DEVMODE as the spooler packed it behind the record, at most the buffer size.
int CopyItemDevMode(void* buffer, DWORD size, const SpoolerBuffer& info) {
  const PRINTER_INFO_2W* pi = info.as<PRINTER_INFO_2W>();
  std::span<const BYTE> dm = info.tail(pi ? pi->pDevMode : nullptr);
  if (dm.size() < offsetof(DEVMODEW, dmFields)) return 0;
  size_t declared = static_cast<size_t>(ReadLe16(dm, offsetof(DEVMODEW, dmSize))) +
                    ReadLe16(dm, offsetof(DEVMODEW, dmDriverExtra));
  size_t n = std::min<size_t>({declared, size, dm.size()});
  CopyBytes(buffer, dm.data(), n);
  return 1;
}

int Level5Attributes(HANDLE printer, DWORD* out) {
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 5) || !info.as<PRINTER_INFO_5W>()) return 0;
  *out = info.as<PRINTER_INFO_5W>()->Attributes;
  return 1;
}

int WriteItem(HANDLE printer, void* buffer, DWORD size, const ItemRow& row) {
  switch (row.source) {
    case ItemSource::kDriverFileFolder:
      return GetDriverFileDirectory(static_cast<LPWSTR>(buffer), size);
    case ItemSource::kDriverDirectory:
      return GetPrinterDriverDir(static_cast<LPWSTR>(buffer), size);
    case ItemSource::kHelpFile:
      return GetDriverFileName(printer, static_cast<LPWSTR>(buffer), size, kItemHelpFile);
    case ItemSource::kLevel5Attributes: {
      DWORD attributes = 0;
      return Level5Attributes(printer, &attributes) && CopyItemDword(buffer, size, attributes);
    }
    default:
      break;
  }
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 2) || !info.as<PRINTER_INFO_2W>()) return 0;
  const PRINTER_INFO_2W* pi = info.as<PRINTER_INFO_2W>();
  if (row.source == ItemSource::kDevMode) return CopyItemDevMode(buffer, size, info);
  if (row.source == ItemSource::kAttributes) return CopyItemDword(buffer, size, pi->Attributes);
  return CopyItemText(buffer, size, pi->*row.text);
}

int GetItem(HANDLE printer, void* buffer, DWORD size, int code, bool basicOnly) {
  if (!buffer || size == 0) return 0;
  ZeroBytes(buffer, size);
  for (const ItemRow& row : kItems)
    if (row.code == code && (row.basic || !basicOnly)) return WriteItem(printer, buffer, size, row);
  return 0;
}

bool QualifiesForOption(HANDLE printer, LPCWSTR processorName, LPCWSTR valueName, bool strict, DWORD record[4]) {
  SpoolerBuffer level5;
  if (!level5.FetchPrinter(printer, 5) || !level5.as<PRINTER_INFO_5W>()) return false;
  const PRINTER_INFO_5W* p5 = level5.as<PRINTER_INFO_5W>();
  if (p5->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) return false;
  if (strict && ((p5->Attributes & PRINTER_ATTRIBUTE_DIRECT) || EqualNoCase(p5->pPortName, u"FILE:"))) return false;
  if (processorName) {
    SpoolerBuffer level2;
    if (!level2.FetchPrinter(printer, 2) || !level2.as<PRINTER_INFO_2W>()) return false;
    if (!EqualNoCase(OrEmpty(level2.as<PRINTER_INFO_2W>()->pPrintProcessor), processorName)) return false;
  }
  DWORD stored = 0;
  return ReadPrinterData(printer, valueName, record, 4 * sizeof(DWORD), &stored) && record[0] == 1;
}

}  // namespace

int GetPrinterInfoItem(HANDLE printer, void* buffer, DWORD size, int code) {
  return GetItem(printer, buffer, size, code, false);
}

int GetPrinterInfoItemBasic(HANDLE printer, void* buffer, DWORD size, int code) {
  return code < 15 && GetItem(printer, buffer, size, code, true);
}

int GetPrinterAttributeItem(HANDLE printer, void* buffer, DWORD size, int code) {
  if (!buffer || size < sizeof(DWORD)) return 0;
  ZeroBytes(buffer, size);
  DWORD attributes = 0;
  if (code == kItemLevel5Attributes) return Level5Attributes(printer, &attributes) && CopyItemDword(buffer, size, attributes);
  if (code != kItemLevel4Attributes) return 0;
  SpoolerBuffer info;
  if (!info.FetchPrinter(printer, 4) || !info.as<PRINTER_INFO_4W>()) return 0;
  return CopyItemDword(buffer, size, info.as<PRINTER_INFO_4W>()->Attributes);
}

DWORD TestPrinterAttributes(HANDLE printer, DWORD mask) {
  DWORD attributes = 0;
  if (!Level5Attributes(printer, &attributes)) return 0;
  return mask == 0 ? attributes : (attributes & mask) != 0;
}

PRINTER_INFO_2W* AllocPrinterInfo2(HANDLE printer) {
  return static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
}

void* AllocPrinterInfo(HANDLE printer, DWORD level) {
  SpoolerBuffer info;
  return info.FetchPrinter(printer, level) ? info.release() : nullptr;
}

int GetPrinterDriverDir(LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  ZeroBytes(buffer, size);
  DWORD needed = 0;
  if (GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(buffer), size, &needed)) return 1;
  ZeroBytes(buffer, size);
  return 0;
}

int GetDriverFileDirectory(LPWSTR buffer, DWORD size) {
  if (!GetPrinterDriverDir(buffer, size)) return 0;
  int chars = static_cast<int>(size / sizeof(WCHAR));
  if (WideLength(buffer) + 3 > chars) {  // "\3" and the terminator must fit whole
    ZeroBytes(buffer, size);
    return 0;
  }
  AppendString(buffer, chars, u"\\3");
  return 1;
}

int BuildDriverFilePath(LPCWSTR fileName, int nameLength, LPWSTR out, int outChars) {
  if (!out || outChars <= 0) return 0;
  ZeroBytes(out, static_cast<SIZE_T>(outChars) * sizeof(WCHAR));
  WCHAR folder[MAX_PATH] = {};
  if (!fileName || nameLength < 0 || !GetDriverFileDirectory(folder, sizeof(folder))) return 0;
  nameLength = std::min(nameLength, WideLength(fileName));
  if (outChars < WideLength(folder) + nameLength + 4) return 0;
  CopyString(out, outChars, folder);
  AppendString(out, outChars, u"\\");
  int used = WideLength(out);
  CopyString(out + used, std::min(outChars - used, nameLength + 1), fileName);
  return 1;
}

int GetDriverFileName(HANDLE printer, LPWSTR buffer, DWORD size, int code) {
  if (!buffer || size == 0) return 0;
  ZeroBytes(buffer, size);
  if (code != kItemHelpFile && code != kItemDataFile) return 0;
  SpoolerBuffer info;
  if (!info.FetchDriver(printer, 3) || !info.as<DRIVER_INFO_3W>()) return 0;
  const DRIVER_INFO_3W* di = info.as<DRIVER_INFO_3W>();
  return CopyItemText(buffer, size, code == kItemHelpFile ? di->pHelpFile : di->pDataFile);
}

int GetJobDocumentName(HANDLE printer, DWORD jobId, LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  ZeroBytes(buffer, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  SpoolerBuffer info;
  if (!info.FetchJob(printer, jobId, 1) || !info.as<JOB_INFO_1W>()) return 0;
  return CopyItemText(buffer, static_cast<DWORD>(chars) * sizeof(WCHAR), info.as<JOB_INFO_1W>()->pDocument);
}

int ReadPrinterData(HANDLE printer, LPCWSTR name, void* buffer, DWORD size, DWORD* outSize) {
  if (buffer && size) ZeroBytes(buffer, size);
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, static_cast<LPBYTE>(buffer), size, &needed);
  if (outSize) *outSize = needed;
  return rc == ERROR_SUCCESS;
}

int WritePrinterData(HANDLE printer, LPCWSTR name, const void* data, DWORD size) {
  return WritePrinterDataTyped(printer, name, REG_BINARY, data, size);
}

int WritePrinterDataTyped(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size) {
  return SetPrinterDataW(printer, const_cast<LPWSTR>(name), type,
                         static_cast<LPBYTE>(const_cast<void*>(data)), size) == ERROR_SUCCESS;
}

int WriteUserModeDriverValue(HANDLE printer, LPCWSTR text) {
  if (!text) return 0;
  return WritePrinterDataTyped(printer, u"SPLUserModePrinterDriver", REG_SZ, text,
                               static_cast<DWORD>(WideLength(text)) * sizeof(WCHAR));
}

int TestOptionRecord(HANDLE printer, LPCWSTR processorName, LPCWSTR valueName) {
  DWORD record[4] = {};
  return QualifiesForOption(printer, processorName, valueName, true, record);
}

int ReadOptionRecord(HANDLE printer, LPCWSTR processorName, LPCWSTR valueName, INT32 out[36]) {
  if (!out) return 0;
  ZeroBytes(out, 36 * sizeof(INT32));
  DWORD record[4] = {};
  if (!QualifiesForOption(printer, processorName, valueName, false, record)) return 0;
  int count = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (record[1] & (1u << bit)) out[count++] = bit + 1;
  out[32] = count;
  out[33] = static_cast<INT32>(record[2]);
  out[34] = (record[2] & 0x2) ? 1 : 0;
  out[35] = static_cast<INT32>(record[3]);
  return 1;
}

int OpenPrinterByKind(LPCWSTR name, int kind, HANDLE* out) {
  if (!out) return 0;
  *out = nullptr;
  if (kind < 1 || kind > 4) return 0;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  bool fullAccess = kModelA && (kind == 1 || kind == 4);
  if (OpenPrinterW(const_cast<LPWSTR>(name), out, fullAccess ? &full : nullptr)) return 1;
  *out = nullptr;
  return 0;
}

int ClosePrinterHandle(HANDLE printer) { return ClosePrinter(printer) ? 1 : 0; }
