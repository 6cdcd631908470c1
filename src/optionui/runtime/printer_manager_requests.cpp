// The clients' request messages. They come from another process: every length is checked, names are
// read only inside the request, and the names of fixed arrays must end inside their arrays.
#include <strsafe.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "optionui/runtime/ou_errors.h"
#include "optionui/runtime/printer_manager_record.h"

using ou::pm::Locked;

namespace {

// Answers one client request held in a byte buffer. The leading DWORD picks a handler, which
// checks the request length and reply size, unpacks fields at fixed offsets, calls the manager and
// copies out a reply that starts with a status DWORD. A malformed request makes the call fail,
// whereas an unknown printer is still answered, with an error code as status.
DWORD ReadDword(const BYTE* at) {
  DWORD v;
  std::memcpy(&v, at, sizeof(v));
  return v;
}

void WriteDword(BYTE* at, DWORD v) { std::memcpy(at, &v, sizeof(v)); }

// The characters up to the terminator among the first `chars` (unaligned) of `at`.
std::u16string ReadName(const BYTE* at, size_t chars, bool& terminated) {
  std::u16string name;
  terminated = false;
  for (size_t i = 0; i < chars; ++i) {
    char16_t c;
    std::memcpy(&c, at + 2 * i, sizeof(c));
    if (c == 0) {
      terminated = true;
      break;
    }
    name.push_back(c);
  }
  return name;
}

struct Reply {
  BYTE* bytes;
  DWORD size;
  LPDWORD length;
};

// Writes the whole reply or nothing; the caller's length, which may be null, is set only on
// success.
bool Answer(const Reply& reply, const void* data, DWORD length) {
  if (reply.size < length) return false;
  std::memcpy(reply.bytes, data, length);
  if (reply.length) *reply.length = length;
  return true;
}

bool ReplyZero(const Reply& reply) {
  const DWORD zero = 0;
  return Answer(reply, &zero, sizeof(zero));
}

using Manager = COUPM_PrinterManager;

bool GetIdByName(Manager& m, const BYTE* in, DWORD length, const Reply& out) {
  if (out.size < OU_PM_REPLY_ID_LENGTH) return false;
  bool terminated = false;
  // The subtraction cannot wrap, because requests under 4 bytes were turned away before dispatch.
  // An odd last byte is dropped: length 11 gives 3 characters. A missing terminator is accepted
  // here, the request's end closing the name.
  std::u16string name = ReadName(in + 4, (length - 4) / 2, terminated);  // bounded by the request
  DWORD id = m.GetPrinterId(name.c_str());
  BYTE answer[OU_PM_REPLY_ID_LENGTH];
  // Id 0 means no printer matched.
  WriteDword(answer, id ? 0 : OU_ERR_PM_NOT_FOUND);
  WriteDword(answer + 4, id);
  return Answer(out, answer, sizeof(answer));
}

bool RegisterClient(Manager& m, Manager::Record& r, const BYTE* in, DWORD length, const Reply& out) {
  // 560 is 4 for the type, 32 and 520 for the names, and 4 for the mask at 556. Checking the reply
  // size first avoids registering a client that could not be answered.
  if (length != OU_PM_MSG_REGISTER_LENGTH || out.size < 4) return false;
  bool firstEnds = false, secondEnds = false;
  std::u16string first = ReadName(in + 4, OU_PM_CLIENT_FIRST_CHARS, firstEnds);
  std::u16string second = ReadName(in + 36, OU_PM_CLIENT_SECOND_CHARS, secondEnds);
  if (!firstEnds || !secondEnds) return false;
  {
    // Held over both count and insertion, so two requests cannot both see 63 and pass the limit.
    // RegisterWatchClient enters the same lock again, which a critical section allows its owning
    // thread.
    Locked held(r.lock);
    auto count = std::count_if(r.clients.begin(), r.clients.end(),
                               [&](const ou::pm::WatchClient& c) { return c.first == first; });
    if (count >= OU_PM_MAX_CLIENT_REGISTRATIONS) return false;
    if (!m.RegisterWatchClient(first.c_str(), second.c_str(), ReadDword(in + 556))) return false;
  }
  return ReplyZero(out);
}

bool UnregisterClient(Manager& m, const BYTE* in, DWORD length, const Reply& out) {
  if (length != OU_PM_MSG_UNREGISTER_LENGTH || out.size < 4) return false;
  bool firstEnds = false, secondEnds = false;
  // The first name has 260 characters of room here, not 16 as in registration, so the second
  // starts at 4 + 520 = 524.
  std::u16string first = ReadName(in + 4, OU_PM_CLIENT_SECOND_CHARS, firstEnds);
  std::u16string second = ReadName(in + 524, OU_PM_CLIENT_SECOND_CHARS, secondEnds);
  if (!firstEnds || !secondEnds) return false;
  // Removes every registration with this exact pair of names; the reply is zero even if none
  // matched.
  m.UnregisterWatchClient(first.c_str(), second.c_str());
  return ReplyZero(out);
}

bool GetNameById(Manager& m, const BYTE* in, DWORD length, const Reply& out) {
  if (length != OU_PM_MSG_NAME_LENGTH || out.size < OU_PM_REPLY_NAME_LENGTH) return false;
  BYTE answer[OU_PM_REPLY_NAME_LENGTH] = {};
  // Zeroed because the whole array is sent, including what follows the name.
  WCHAR name[OU_PM_CLIENT_SECOND_CHARS] = {};
  // A name that does not fit with its terminator also counts as not found.
  BOOL found = m.GetPrinterName(ReadDword(in + 4), name, OU_PM_CLIENT_SECOND_CHARS);
  WriteDword(answer, found ? 0 : OU_ERR_PM_NOT_FOUND);
  if (found) std::memcpy(answer + 4, name, sizeof(name));
  return Answer(out, answer, sizeof(answer));
}

}  // namespace

BOOL COUPM_PrinterManager::ProcessClientMsg(LPCVOID request, DWORD requestLength, LPVOID reply, DWORD replySize,
                                            LPDWORD replyLength) {
  // Four bytes are the least that hold the type.
  if (!record_ || !request || !reply || requestLength < 4) return FALSE;
  const auto* in = static_cast<const BYTE*>(request);
  const Reply out{static_cast<BYTE*>(reply), replySize, replyLength};
  try {
    switch (ReadDword(in)) {
      case OU_PM_MSG_GET_PRINTER_ID:
        return GetIdByName(*this, in, requestLength, out);
      case OU_PM_MSG_REGISTER_CLIENT:
        return RegisterClient(*this, *record_, in, requestLength, out);
      case OU_PM_MSG_UNREGISTER_CLIENT:
        return UnregisterClient(*this, in, requestLength, out);
      case OU_PM_MSG_GET_PRINTER_NAME:
        return GetNameById(*this, in, requestLength, out);
      default:
        return FALSE;
    }
  } catch (...) {
    // Building the name strings can throw when memory runs out; the caller gets FALSE instead of
    // an exception.
    return FALSE;
  }
}
