// The request and reply records on the session, and who asks.
#include <winspool.h>

#include <cstring>
#include <vector>

#include "common/scoped_handles.h"
#include "lm_session.h"

namespace utility {

namespace {

// Counts the terminator, so an ANSI name may convert to at most 259 UTF-16 units.
constexpr int kNameBufferChars = 260;

// The printer is one of this computer's own: its level-2 attributes say so.
template <class Info, class Open, class Get>
bool AttributesSayLocal(Open open, Get get) {
  HANDLE h = nullptr;
  if (!open(&h)) return false;
  ScopedPrinter printer(h);
  DWORD needed = 0;
  get(printer.get(), nullptr, 0, &needed);
  // The sizing call above is expected to fail, so only `needed` is judged; if it stayed 0, the
  // printer counts as not local.
  if (needed < sizeof(Info)) return false;
  // Sized by `needed`, not by sizeof(Info), because the strings the structure points to are stored
  // behind it.
  std::vector<BYTE> buffer(needed);
  if (!get(printer.get(), buffer.data(), needed, &needed)) return false;
  return (reinterpret_cast<const Info*>(buffer.data())->Attributes & PRINTER_ATTRIBUTE_LOCAL) != 0;
}

// The ANSI branch uses the name as given, so it works even when the conversion to UTF-16 failed.
bool IsLocalPrinter(const PrinterName& printer) {
  if (printer.ansi) {
    return AttributesSayLocal<PRINTER_INFO_2A>(
        [&](HANDLE* h) { return OpenPrinterA(const_cast<LPSTR>(printer.ansi), h, nullptr); },
        [](HANDLE h, LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterA(h, 2, b, n, needed); });
  }
  return AttributesSayLocal<PRINTER_INFO_2W>(
      [&](HANDLE* h) { return OpenPrinterW(const_cast<LPWSTR>(printer.wide.c_str()), h, nullptr); },
      [](HANDLE h, LPBYTE b, DWORD n, LPDWORD needed) { return GetPrinterW(h, 2, b, n, needed); });
}

}  // namespace

bool FromWide(LPCWSTR name, PrinterName& out) {
  if (!name || !name[0]) return false;
  out.wide = name;
  return true;
}

bool FromAnsi(LPCSTR name, PrinterName& out) {
  if (!name || !name[0]) return false;
  WCHAR wide[kNameBufferChars] = {};
  // Only the pointer is kept, so the caller's string must outlive `out`.
  out.ansi = name;
  out.convertible = MultiByteToWideChar(CP_ACP, 0, name, -1, wide, kNameBufferChars) != 0;
  // A name that does not convert still returns true, with an empty wide name; OpenByPrinterName
  // refuses it by `convertible`.
  out.wide = out.convertible ? wide : u"";
  return true;
}

LM_REQUEST MakeRequest(DWORD code, DWORD value) {
  LM_REQUEST r;
  std::memset(&r, 0, sizeof(r));
  r.code = code;
  r.value = value;
  return r;
}

void SetIdentity(const PrinterName& printer, WCHAR* computer, WCHAR* user) {
  DWORD size = LM_NAME_CHARS;
  // For a local printer nothing is written here, so the name is empty only because MakeRequest
  // zeroed the record first.
  if (!IsLocalPrinter(printer) && !GetComputerNameW(computer, &size)) computer[0] = 0;
  computer[LM_NAME_CHARS - 1] = 0;
  // The size is in and out, so it is set again before the second call.
  size = LM_NAME_CHARS;
  if (!GetUserNameW(user, &size)) user[0] = 0;
  user[LM_NAME_CHARS - 1] = 0;
}

DWORD Reply::Value() const {
  // The value follows the 4-byte status, so 8 bytes must have arrived; a 6-byte reply gives 0.
  if (received < 2 * sizeof(DWORD)) return 0;
  DWORD v = 0;
  std::memcpy(&v, record.data, sizeof(v));
  return v;
}

bool Exchange(POU_SESSION_INFO session, const void* request, Reply& reply) {
  std::memset(&reply.record, 0, sizeof(reply.record));
  reply.received = 0;
  DWORD received = 0;
  if (!RtouSendMessage(session, request, sizeof(LM_REQUEST), &reply.record, sizeof(reply.record), &received)) {
    // Clears whatever a failed call may have left in the record.
    std::memset(&reply.record, 0, sizeof(reply.record));
    return false;
  }
  // Capped at the record's size, so `received` never counts bytes the record does not hold.
  reply.received = received < sizeof(reply.record) ? received : sizeof(reply.record);
  return true;
}

}  // namespace utility
