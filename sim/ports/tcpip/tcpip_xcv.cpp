/*
 * Carries out the two Xcv requests that change the port store. Each checks the raw input's size,
 * copies it into a record, validates the fields it uses and only then calls the PortStore.
 * AddPortPlus writes the caller's output last, so a failed request leaves that buffer untouched.
 */
#include "tcpip/tcpip_xcv.h"

#include <algorithm>
#include <cstring>

#include "tcpip/tcpip_records.h"

namespace sim::ports {
namespace {

constexpr DWORD kNameBytes = kNameChars * sizeof(char16_t);
// The status block sizes the printers answer.
constexpr DWORD kLargestStatus = 78;

// Compares without regard to ASCII case because registry key names ignore case; two names
// differing only in case would share one key.
bool TakenName(const std::vector<std::u16string>& names, const std::u16string& name) {
  auto lower = [](std::u16string s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
  };
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return lower(n) == lower(name); });
}

// The first port for an address gets the plain name; later ones get "_2", "_3" and so on until one
// is free.
std::u16string FreeName(const PortStore& store, const std::u16string& address) {
  std::vector<std::u16string> names = store.Names();
  std::u16string base = u"TCP_" + address, name = base;
  for (int i = 2; TakenName(names, name); ++i) {
    std::string n = std::to_string(i);
    name = base + u"_" + std::u16string(n.begin(), n.end());
  }
  return name;
}

}  // namespace

bool IsDottedIPv4(std::u16string_view text) {
  int fields = 0;
  while (true) {
    size_t digits = 0;
    int value = 0;
    // Stops after three digits, so "1234" fails at its fourth digit, where a dot or the end is
    // due; "256" fails the range check below.
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9' && digits < 3)
      value = value * 10 + (text[digits++] - u'0');
    if (digits == 0 || value > 255) return false;
    text.remove_prefix(digits);
    // The fourth field must end the text, so a trailing dot or port number is refused.
    if (++fields == 4) return text.empty();
    if (text.empty() || text[0] != u'.') return false;
    text.remove_prefix(1);
  }
}

DWORD AddPortPlus(PortStore& store, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, PDWORD needed) {
  if (!in || inSize != sizeof(TcpipPortRecord)) return ERROR_INVALID_PARAMETER;
  // Set before the size check, so a caller with too small a buffer learns that 64 bytes are
  // wanted, and no port has been made yet.
  if (needed) *needed = kNameBytes;
  if (!out || outSize < kNameBytes) return ERROR_INSUFFICIENT_BUFFER;
  TcpipPortRecord record;
  // Copied because `in` is a byte pointer with no promise of alignment.
  std::memcpy(&record, in, sizeof record);
  auto address = FieldText(record.address);
  auto product = FieldText(record.product), device = FieldText(record.device);
  auto local = FieldText(record.localAddress);
  if (!address || !product || !device || !local || !IsDottedIPv4(*address)) return ERROR_INVALID_PARAMETER;
  // The port number isn't part of the record, so it keeps its default of 9100.
  TcpPortEntry entry;
  entry.name = FreeName(store, *address);
  entry.address = *address;
  entry.product = *product;
  entry.device = *device;
  entry.localAddress = *local;
  entry.addressKind = record.addressKind;
  if (LONG r = store.Save(entry)) return static_cast<DWORD>(r);
  // The longest name is 4 + 15 characters plus "_" and at most 10 digits, 30 in all, so a closing
  // zero is always left in the 32-character field.
  std::memset(out, 0, kNameBytes);
  std::memcpy(out, entry.name.c_str(), entry.name.size() * sizeof(char16_t));
  return ERROR_SUCCESS;
}

DWORD SetKxStatusSize(PortStore& store, const BYTE* in, DWORD inSize) {
  if (!in || inSize != sizeof(StatusSizeRecord)) return ERROR_INVALID_PARAMETER;
  StatusSizeRecord record;
  std::memcpy(&record, in, sizeof record);
  auto name = FieldText(record.portName);
  // Sizes from 1 to 78 are accepted.
  if (!name || record.statusSize == 0 || record.statusSize > kLargestStatus) return ERROR_INVALID_PARAMETER;
  return static_cast<DWORD>(store.SetStatusSize(*name, record.statusSize));
}

}  // namespace sim::ports
