// SYSTEM_INFO and the WOW64 queries. Every process here is native to the machine's processor.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/handles.h"
#include "core/sysinfo_facts.h"

namespace si = winplat::sysinfo;

namespace {

bool is_process_handle(HANDLE process) {
  return process == winplat::pseudo_current_process() || winplat::handle_lookup(process) != nullptr;
}

}  // namespace

WINBASEAPI void WINAPI GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  winplat::edge::run("GetNativeSystemInfo", [&] {
  if (!lpSystemInfo) return;
  std::memset(lpSystemInfo, 0, sizeof(*lpSystemInfo));
  si::Processor p = si::processor();
  DWORD count = si::processor_count();
  lpSystemInfo->wProcessorArchitecture = p.architecture;
  lpSystemInfo->dwPageSize = 4096;
  lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  lpSystemInfo->dwActiveProcessorMask = count >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
  lpSystemInfo->dwNumberOfProcessors = count;
  lpSystemInfo->dwProcessorType = p.architecture == PROCESSOR_ARCHITECTURE_AMD64 ? PROCESSOR_AMD_X8664 : 0;
  lpSystemInfo->dwAllocationGranularity = 65536;
  lpSystemInfo->wProcessorLevel = p.architecture == PROCESSOR_ARCHITECTURE_AMD64 ? 6 : 0;
  });
}

WINBASEAPI void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  winplat::edge::run("GetSystemInfo", [&] { GetNativeSystemInfo(lpSystemInfo); });
}

WINBASEAPI BOOL WINAPI IsWow64Process(HANDLE hProcess, PBOOL Wow64Process) {
  return winplat::edge::call("IsWow64Process", FALSE, [&]() -> BOOL {
  if (!Wow64Process || !is_process_handle(hProcess)) {
    SetLastError(Wow64Process ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *Wow64Process = FALSE;
  return TRUE;
  });
}

WINBASEAPI BOOL WINAPI IsWow64Process2(HANDLE hProcess, USHORT* pProcessMachine, USHORT* pNativeMachine) {
  return winplat::edge::call("IsWow64Process2", FALSE, [&]() -> BOOL {
  if (!pProcessMachine || !is_process_handle(hProcess)) {
    SetLastError(pProcessMachine ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pProcessMachine = IMAGE_FILE_MACHINE_UNKNOWN;  // not running under WOW64
  if (pNativeMachine) *pNativeMachine = si::processor().machine;
  return TRUE;
  });
}
