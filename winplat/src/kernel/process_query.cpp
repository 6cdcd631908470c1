// The machine's process list and the image names of its processes.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/process_objects.h"

namespace winplat::kernel::processes {
namespace {

constexpr DWORD kQueryRights = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION;
constexpr std::u16string_view kVolumeDevice = u"\\Device\\HarddiskVolume1";

std::u16string image_of(ProcessObject& process) {
  if (process.key() == self_key()) {
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return std::u16string(path, std::min<DWORD>(n, MAX_PATH));
  }
  auto info = find(process.map(), process.key());
  return info ? info->image : std::u16string();
}

// Copies as much as fits with the NUL; the characters copied.
DWORD copy_truncated(std::u16string_view text, LPWSTR out, DWORD size) {
  if (size == 0 || !out) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(out, text.data(), n * sizeof(char16_t));
  out[n] = 0;
  return static_cast<DWORD>(n);
}

std::u16string base_name(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The path of the process's program (hModule NULL), or of a module of this process.
bool module_path(HANDLE h, HMODULE module, std::u16string& out) {
  auto process = resolve_process(h);
  if (!process) return fail(ERROR_INVALID_HANDLE);
  if (!process->allows(kQueryRights)) return fail(ERROR_ACCESS_DENIED);
  if (!module) {
    out = image_of(*process);
    return true;
  }
  if (!(process->key() == self_key())) return fail(ERROR_INVALID_HANDLE);  // other address spaces are not read
  WCHAR path[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(module, path, MAX_PATH + 1);
  if (n == 0) return false;
  out.assign(path, std::min<DWORD>(n, MAX_PATH));
  return true;
}

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI EnumProcesses(DWORD* lpidProcess, DWORD cb, LPDWORD lpcbNeeded) {
  return winplat::edge::call("EnumProcesses", FALSE, [&]() -> BOOL {
    if (!lpcbNeeded || (!lpidProcess && cb)) return k::fail(ERROR_NOACCESS);
    auto map = k::shared::region_map();
    auto pids = kp::running_pids(*map);
    auto self = static_cast<DWORD>(::getpid());
    if (!std::binary_search(pids.begin(), pids.end(), self))
      pids.insert(std::upper_bound(pids.begin(), pids.end(), self), self);
    size_t n = std::min<size_t>(pids.size(), cb / sizeof(DWORD));
    std::copy_n(pids.begin(), n, lpidProcess);
    *lpcbNeeded = static_cast<DWORD>(n * sizeof(DWORD));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI K32EnumProcesses(DWORD* lpidProcess, DWORD cb, LPDWORD lpcbNeeded) {
  return winplat::edge::call("K32EnumProcesses", FALSE, [&]() -> BOOL {
  return EnumProcesses(lpidProcess, cb, lpcbNeeded);
  });
}

WINBASEAPI BOOL WINAPI QueryFullProcessImageNameW(HANDLE hProcess, DWORD dwFlags, LPWSTR lpExeName, PDWORD lpdwSize) {
  return winplat::edge::call("QueryFullProcessImageNameW", FALSE, [&]() -> BOOL {
    if ((dwFlags & ~static_cast<DWORD>(PROCESS_NAME_NATIVE)) || !lpdwSize || !lpExeName)
      return k::fail(ERROR_INVALID_PARAMETER);
    auto process = kp::resolve_process(hProcess);
    if (!process) return k::fail(ERROR_INVALID_HANDLE);
    if (!process->allows(kp::kQueryRights)) return k::fail(ERROR_ACCESS_DENIED);
    std::u16string image = kp::image_of(*process);
    if (dwFlags & PROCESS_NAME_NATIVE) image = std::u16string(kp::kVolumeDevice) + image.substr(2);
    if (image.size() >= *lpdwSize) return k::fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpExeName, image.c_str(), (image.size() + 1) * sizeof(char16_t));
    *lpdwSize = static_cast<DWORD>(image.size());
    return TRUE;
  });
}

WINBASEAPI DWORD WINAPI GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  return winplat::edge::call("GetModuleFileNameExW", 0, [&]() -> DWORD {
    std::u16string path;
    if (!kp::module_path(hProcess, hModule, path)) return 0;
    return kp::copy_truncated(path, lpFilename, nSize);
  });
}

WINBASEAPI DWORD WINAPI K32GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  return winplat::edge::call("K32GetModuleFileNameExW", 0, [&]() -> DWORD {
  return GetModuleFileNameExW(hProcess, hModule, lpFilename, nSize);
  });
}

WINBASEAPI DWORD WINAPI GetModuleBaseNameW(HANDLE hProcess, HMODULE hModule, LPWSTR lpBaseName, DWORD nSize) {
  return winplat::edge::call("GetModuleBaseNameW", 0, [&]() -> DWORD {
    std::u16string path;
    if (!kp::module_path(hProcess, hModule, path)) return 0;
    return kp::copy_truncated(kp::base_name(path), lpBaseName, nSize);
  });
}

WINBASEAPI DWORD WINAPI K32GetModuleBaseNameW(HANDLE hProcess, HMODULE hModule, LPWSTR lpBaseName, DWORD nSize) {
  return winplat::edge::call("K32GetModuleBaseNameW", 0, [&]() -> DWORD {
  return GetModuleBaseNameW(hProcess, hModule, lpBaseName, nSize);
  });
}
