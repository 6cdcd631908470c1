#include "svc/control_channel.h"

#include "base/utf16.h"

namespace winplat::svc {
namespace {

const char16_t* suffix(Signal signal) {
  switch (signal) {
    case Signal::kConnected:
      return u".connected";
    case Signal::kControl:
      return u".control";
    case Signal::kReply:
      return u".reply";
  }
  return u"";
}

}  // namespace

HANDLE open_signal(const std::string& key, Signal signal) {
  std::u16string name = u"Global\\winplat.service." + from_utf8(key) + suffix(signal);
  return CreateEventW(nullptr, FALSE, FALSE, name.c_str());
}

void raise_signal(const std::string& key, Signal signal) {
  if (HANDLE h = open_signal(key, signal)) {
    SetEvent(h);
    CloseHandle(h);
  }
}

bool wait_signal(HANDLE signal, HANDLE process, ULONGLONG deadline) {
  ULONGLONG now = GetTickCount64();
  if (now >= deadline) return false;
  HANDLE handles[2];
  DWORD n = 0;
  if (signal) handles[n++] = signal;
  if (process) handles[n++] = process;
  DWORD wait = static_cast<DWORD>(deadline - now);
  if (n == 0) return Sleep(wait), false;
  return WaitForMultipleObjects(n, handles, FALSE, wait) != WAIT_TIMEOUT;
}

}  // namespace winplat::svc
