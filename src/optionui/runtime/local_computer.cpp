// Whether a machine name means this computer: no name, an empty one, or the computer name in any case.
#include "optionui/runtime/ou_core.h"

namespace {

constexpr DWORD kComputerNameChars = 32;

}  // namespace

DLLEXPORT BOOL WINAPI CouIsLocalComputer(LPCWSTR machineName) {
  if (!machineName || !machineName[0]) return TRUE;
  WCHAR own[kComputerNameChars + 1] = {};
  DWORD size = kComputerNameChars + 1;
  if (!GetComputerNameW(own, &size)) return FALSE;
  return CompareStringOrdinal(machineName, -1, own, -1, TRUE) == CSTR_EQUAL;
}
