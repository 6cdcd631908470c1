// Controls of the simulated machine for tests and tools: which machine root this process uses, its
// settings, and named fault switches. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winplat {

// Creates a fresh machine root (folders, default machine.ini, drive C: skeleton) if it does not exist.
WINPLAT_EXPORT void CreateMachine(const std::filesystem::path& root);
// Switches this process to the machine at root (created when missing) and resets per-process state
// that belongs to the previous machine. Child processes inherit it through ORBELL_MACHINE.
WINPLAT_EXPORT void UseMachine(const std::filesystem::path& root);
// The machine root in use: ORBELL_MACHINE, else ~/.local/share/orbell/machine.
WINPLAT_EXPORT std::filesystem::path MachineRoot();

// machine.ini settings (section and key compared without case); writes go to the file so other
// processes of the machine see them.
WINPLAT_EXPORT std::string MachineSetting(std::string_view section, std::string_view key,
                                          std::string_view fallback = {});
WINPLAT_EXPORT int MachineSettingInt(std::string_view section, std::string_view key, int fallback);
// The entries of a machine.ini section, in file order: (key, value).
WINPLAT_EXPORT std::vector<std::pair<std::string, std::string>> MachineSection(std::string_view section);
// The accounts of machine.ini [users], in file order: (name, "admin" or "user").
WINPLAT_EXPORT std::vector<std::pair<std::string, std::string>> MachineUsers();
WINPLAT_EXPORT void SetMachineSetting(std::string_view section, std::string_view key, std::string_view value);

// Fault switches. The call named `function` fails with `error` after `after_calls` successful calls,
// `times` times in a row (0 = from then on). In-process; machine.ini [faults] holds the same for
// other processes: `WritePrinter=8,3,1` (error, after, times).
WINPLAT_EXPORT void FailNext(std::string_view function, DWORD error, unsigned after_calls = 0, unsigned times = 1);
WINPLAT_EXPORT void ClearFaults();
// For stand-ins: called once at entry of `function`; the error to fail with, if a switch fires.
WINPLAT_EXPORT std::optional<DWORD> TakeFault(std::string_view function);

// Short writes. The write call named `function` (WritePrinter; WriteFile on pipes and devices) writes at
// most `max_bytes` of its buffer and succeeds, after `after_calls` full writes, `times` times in a row
// (0 = from then on); `max_bytes` 0 succeeds writing nothing. On a message pipe the shortened buffer is
// the message sent. ClearFaults drops them too. machine.ini [short_writes] holds the same for other
// processes: `WritePrinter=0,2,1` (max_bytes, after, times).
WINPLAT_EXPORT void ShortWriteNext(std::string_view function, DWORD max_bytes, unsigned after_calls = 0,
                                   unsigned times = 1);
// For stand-ins: called once per write of `function`; the byte cap, if a switch fires.
WINPLAT_EXPORT std::optional<DWORD> TakeShortWrite(std::string_view function);

// Registers per-process state to drop when UseMachine switches roots (registry connection, caches).
WINPLAT_EXPORT void OnMachineSwitch(void (*reset)());

}  // namespace winplat
