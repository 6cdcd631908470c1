// The language monitor's request server of a printer, reached by the printer's name: the session found
// through its printer data (waking the monitor with an empty job when none answers), and the request
// and reply records exchanged on it.
#pragma once
#include <windows.h>

#include <string>

#include "common/lm_records.h"
#include "optionui/runtime/ou_session.h"

namespace utility {

// A printer as the caller named it: the UTF-16 name, and for the ANSI forms the name as given, which
// the local-printer test uses directly.
struct PrinterName {
  std::u16string wide;
  LPCSTR ansi = nullptr;
  bool convertible = true;
};
bool FromWide(LPCWSTR name, PrinterName& out);  // false: null or empty
bool FromAnsi(LPCSTR name, PrinterName& out);

// The session, closed when the owner goes.
class Session {
 public:
  Session() = default;
  explicit Session(POU_SESSION_INFO s) : s_(s) {}
  ~Session() {
    if (s_) RtouCloseSession(s_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  explicit operator bool() const { return s_ != nullptr; }
  POU_SESSION_INFO get() const { return s_; }

 private:
  POU_SESSION_INFO s_ = nullptr;
};

// The session by printer name alone (null when no server answers).
POU_SESSION_INFO OpenByPrinterName(const PrinterName& printer);
// As above, and when that fails, an empty job to wake the monitor, then the session again and its pings.
POU_SESSION_INFO OpenWithWakeUp(const PrinterName& printer);

// A 2072-byte request, zeroed, with its code and value.
LM_REQUEST MakeRequest(DWORD code, DWORD value = 0);
// The caller's identity at `computer` and `user` (256 characters each): the computer name stays empty
// for a printer of this computer.
void SetIdentity(const PrinterName& printer, WCHAR* computer, WCHAR* user);

// One exchange: the reply record zeroed first; `received` is the reply's length (0 on failure).
struct Reply {
  LM_REPLY record;
  DWORD received = 0;
  bool Done() const { return received >= sizeof(DWORD) && record.status == LM_STATUS_DONE; }
  DWORD Value() const;  // the u32 at 4, 0 when it did not arrive
};
bool Exchange(POU_SESSION_INFO session, const void* request, Reply& reply);

}  // namespace utility
