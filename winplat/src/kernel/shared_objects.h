// Named events, mutexes and semaphores shared by the machine's processes. Their state lives in the
// machine's kernel region; each process has one local object per named object it holds handles to.
// Names are directory keys of object_names.h ("Global\X", "Session\1\X").
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/shared_layout.h"

namespace winplat::kernel::shared {

struct Initial {
  Kind kind = Kind::kFree;
  bool manual_reset = false;  // events
  bool signalled = false;     // events
  bool owned = false;         // mutexes: the calling thread owns the new mutex
  LONG count = 0;             // semaphores
  LONG maximum = 0;
  ACCESS_MASK access = 0;        // the rights the caller asks for
  std::vector<BYTE> descriptor;  // self-relative, kept by a new object
};

// A handle to the named object under key: a new one (ERROR_SUCCESS), or the existing one of that kind
// (ERROR_ALREADY_EXISTS, `initial` ignored but for the rights asked for, which its descriptor must grant
// the caller: else ERROR_ACCESS_DENIED). Another kind under that name: NULL, ERROR_INVALID_HANDLE.
HANDLE create(const std::u16string& key, const Initial& initial);
// A handle with `access` to the existing object; NULL with ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE
// (other kind) or ERROR_ACCESS_DENIED (rights its descriptor does not grant the caller).
HANDLE open(const std::u16string& key, Kind kind, ACCESS_MASK access);

// Operations on handles; nullopt when h is not a named object of that kind, else the Win32 error.
enum class EventAction { kSet, kReset, kPulse };
std::optional<DWORD> event_action(HANDLE h, EventAction action);
std::optional<DWORD> release_mutex(HANDLE h);
std::optional<DWORD> release_semaphore(HANDLE h, LONG count, LONG* previous);

// The thread `tid` of this process ended: the named mutexes it owns are abandoned.
void abandon_mutexes_of(DWORD tid);
// Named objects this process holds handles to.
size_t live_count();

}  // namespace winplat::kernel::shared
