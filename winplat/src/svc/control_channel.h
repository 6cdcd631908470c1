// The signals between the manager's callers and a service's dispatcher: named events of the machine
// (auto-reset; the state they announce is in the runtime record, so a stale signal is harmless).
#pragma once
#include <windows.h>

#include <string>

namespace winplat::svc {

enum class Signal { kConnected, kControl, kReply };

// A handle to the service's event for `signal` (created when missing); null on failure.
HANDLE open_signal(const std::string& key, Signal signal);
// Sets the event once.
void raise_signal(const std::string& key, Signal signal);

// Waits for `signal` or the end of `process` (either may be null), up to the deadline (a tick count).
// False when the deadline passed.
bool wait_signal(HANDLE signal, HANDLE process, ULONGLONG deadline);

}  // namespace winplat::svc
