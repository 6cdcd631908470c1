// The service database's lock and files: one lock for the whole machine (services are few and their
// operations short), and a folder under <root>/run for the services' runtime state.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/file_lock.h"

namespace winplat::svc {

// An exclusive lock on a file of the state folder: it works across processes and between threads of
// one process. Never taken twice by one thread; std::system_error when it cannot be had.
class StateLock : public FileLock {
 public:
  explicit StateLock(const std::string& file_name);
};

// The machine's service database lock: held for every read or write of configuration and state.
class DatabaseLock : public StateLock {
 public:
  DatabaseLock() : StateLock("database.lock") {}
};

// One service's control lock: one control at a time goes to a service. Taken before the DatabaseLock.
class ControlLock : public StateLock {
 public:
  explicit ControlLock(const std::string& key) : StateLock(key + ".control") {}
};

// <root>/run/svc, created on first use.
std::filesystem::path state_dir();
// The file-system key of a service name: service names compare without case.
std::string name_key(std::u16string_view name);
// A valid service name: 1..256 characters, no slash or backslash.
bool valid_name(LPCWSTR name);

// Time-outs of the machine ([services] in machine.ini, milliseconds): how long StartServiceW waits for
// the program to reach its dispatcher, and ControlService for the handler's answer.
DWORD start_timeout_ms();
DWORD control_timeout_ms();

}  // namespace winplat::svc
