// OpenPrinterA and GetPrinterA: the wide functions with text in the ANSI code page.
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "spool/packer.h"
#include "spool/spool_call.h"

namespace winplat::spool {
namespace {

// DEVMODEA and DEVMODEW differ in their two name fields only.
constexpr size_t kNameA = CCHDEVICENAME, kNameW = CCHDEVICENAME * sizeof(WCHAR);
constexpr size_t kFormA = offsetof(DEVMODEA, dmFormName), kFormW = offsetof(DEVMODEW, dmFormName);
constexpr size_t kTailA = offsetof(DEVMODEA, dmLogPixels), kTailW = offsetof(DEVMODEW, dmLogPixels);

using codepage::narrow_into;
using codepage::to_narrow;
using codepage::to_wide;

size_t name_length(const BYTE* s, size_t max) { return strnlen(reinterpret_cast<const char*>(s), max); }
size_t name_length(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

std::vector<uint8_t> devmode_to_w(const DEVMODEA* a) {
  if (!a) return {};
  size_t size_a = a->dmSize, size_w = size_a + (size_a > kFormA ? 2 * kNameA : kNameA);
  std::vector<uint8_t> w(size_w + a->dmDriverExtra, 0);
  const auto* src = reinterpret_cast<const uint8_t*>(a);
  auto* dm = reinterpret_cast<DEVMODEW*>(w.data());
  std::u16string name = to_wide({reinterpret_cast<const char*>(a->dmDeviceName), name_length(a->dmDeviceName, kNameA)});
  std::memcpy(dm->dmDeviceName, name.data(), std::min<size_t>(name.size(), CCHDEVICENAME - 1) * sizeof(WCHAR));
  std::memcpy(w.data() + kNameW, src + kNameA, std::min(size_a, kFormA) - kNameA);
  if (size_a > kFormA) {
    std::u16string form = to_wide({reinterpret_cast<const char*>(a->dmFormName), name_length(a->dmFormName, kNameA)});
    std::memcpy(dm->dmFormName, form.data(), std::min<size_t>(form.size(), CCHFORMNAME - 1) * sizeof(WCHAR));
    if (size_a > kTailA) std::memcpy(w.data() + kTailW, src + kTailA, size_a - kTailA);
  }
  dm->dmSize = WORD(size_w);
  std::memcpy(w.data() + size_w, src + size_a, a->dmDriverExtra);
  return w;
}

std::vector<uint8_t> devmode_to_a(const DEVMODEW* w) {
  if (!w || w->dmSize < kFormW) return {};
  size_t size_w = w->dmSize, size_a = size_w - (size_w > kFormW ? 2 * kNameA : kNameA);
  std::vector<uint8_t> a(size_a + w->dmDriverExtra, 0);
  const auto* src = reinterpret_cast<const uint8_t*>(w);
  auto* dm = reinterpret_cast<DEVMODEA*>(a.data());
  auto* device_name = reinterpret_cast<CHAR*>(dm->dmDeviceName);
  narrow_into({w->dmDeviceName, name_length(w->dmDeviceName, CCHDEVICENAME)}, device_name, kNameA);
  std::memcpy(a.data() + kNameA, src + kNameW, kFormW - kNameW);
  if (size_w > kFormW) {
    auto* form_name = reinterpret_cast<CHAR*>(dm->dmFormName);
    narrow_into({w->dmFormName, name_length(w->dmFormName, CCHFORMNAME)}, form_name, kNameA);
    if (size_w > kTailW) std::memcpy(a.data() + kTailA, src + kTailW, size_w - kTailW);
  }
  dm->dmSize = WORD(size_a);
  std::memcpy(a.data() + size_a, src + size_w, w->dmDriverExtra);
  return a;
}

struct LevelLayout {
  DWORD level;
  size_t size;
  std::vector<size_t> strings;  // offsets of the text pointers
  size_t devmode = 0;           // offset of the DEVMODE pointer, 0 for none
};

const LevelLayout* layout(DWORD level) {
  static const LevelLayout kLayouts[] = {
      {1, sizeof(PRINTER_INFO_1W),
       {offsetof(PRINTER_INFO_1W, pDescription), offsetof(PRINTER_INFO_1W, pName), offsetof(PRINTER_INFO_1W, pComment)}},
      {2, sizeof(PRINTER_INFO_2W),
       {offsetof(PRINTER_INFO_2W, pServerName), offsetof(PRINTER_INFO_2W, pPrinterName),
        offsetof(PRINTER_INFO_2W, pShareName), offsetof(PRINTER_INFO_2W, pPortName),
        offsetof(PRINTER_INFO_2W, pDriverName), offsetof(PRINTER_INFO_2W, pComment),
        offsetof(PRINTER_INFO_2W, pLocation), offsetof(PRINTER_INFO_2W, pSepFile),
        offsetof(PRINTER_INFO_2W, pPrintProcessor), offsetof(PRINTER_INFO_2W, pDatatype),
        offsetof(PRINTER_INFO_2W, pParameters)},
       offsetof(PRINTER_INFO_2W, pDevMode)},
      {4, sizeof(PRINTER_INFO_4W), {offsetof(PRINTER_INFO_4W, pPrinterName), offsetof(PRINTER_INFO_4W, pServerName)}},
      {5, sizeof(PRINTER_INFO_5W), {offsetof(PRINTER_INFO_5W, pPrinterName), offsetof(PRINTER_INFO_5W, pPortName)}},
  };
  for (const auto& l : kLayouts)
    if (l.level == level) return &l;
  return nullptr;
}

template <class T>
T slot(const BYTE* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <class T>
void set_slot(BYTE* record, size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// Re-packs a wide record as its ANSI twin (same layout, narrow text).
void fill_ansi(const LevelLayout& l, const BYTE* wide, Packer& pk, BYTE* record) {
  std::memcpy(record, wide, l.size);
  for (size_t off : l.strings) {
    const WCHAR* w = slot<const WCHAR*>(wide, off);
    std::string s = to_narrow(w);
    set_slot(record, off, w ? reinterpret_cast<LPSTR>(pk.bytes(s.c_str(), s.size() + 1, 1)) : nullptr);
  }
  if (l.devmode) {
    auto dm = devmode_to_a(slot<const DEVMODEW*>(wide, l.devmode));
    set_slot(record, l.devmode, dm.empty() ? nullptr : pk.bytes(dm.data(), dm.size(), sizeof(void*)));
  }
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
  return winplat::edge::call("OpenPrinterA", FALSE, kInternalError, [&]() -> BOOL {
    std::u16string name = to_wide(pPrinterName);
    if (!pDefault) return OpenPrinterW(pPrinterName ? name.data() : nullptr, phPrinter, nullptr);
    std::u16string datatype = to_wide(pDefault->pDatatype);
    std::vector<uint8_t> devmode = devmode_to_w(pDefault->pDevMode);
    PRINTER_DEFAULTSW wide{pDefault->pDatatype ? datatype.data() : nullptr,
                           devmode.empty() ? nullptr : reinterpret_cast<LPDEVMODEW>(devmode.data()),
                           pDefault->DesiredAccess};
    return OpenPrinterW(pPrinterName ? name.data() : nullptr, phPrinter, &wide);
  });
}

BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  return winplat::edge::call("GetPrinterA", FALSE, kInternalError, [&]() -> BOOL {
    if (!pcbNeeded) return fail(RPC_X_NULL_REF_POINTER);
    const LevelLayout* l = layout(Level);
    DWORD wide_size = 0;
    if (!GetPrinterW(hPrinter, Level, nullptr, 0, &wide_size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
      return FALSE;
    if (!l) return fail(ERROR_INVALID_LEVEL);
    std::vector<BYTE> wide(wide_size);
    if (!GetPrinterW(hPrinter, Level, wide.data(), wide_size, &wide_size)) return FALSE;
    return pack(pPrinter, cbBuf, pcbNeeded, l->size,
                [&](Packer& pk, BYTE* record) { fill_ansi(*l, wide.data(), pk, record); });
  });
}
