// The A forms: pipe names in the machine's ANSI code page, converted and passed to the W forms.
#include <string>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "files/api_edge.h"

using Wide = winplat::codepage::WideArg;

WINBASEAPI HANDLE WINAPI CreateNamedPipeA(LPCSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                                          DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return winplat::edge::call("CreateNamedPipeA", INVALID_HANDLE_VALUE, [&] {
    return CreateNamedPipeW(Wide(lpName).get(), dwOpenMode, dwPipeMode, nMaxInstances, nOutBufferSize, nInBufferSize,
                            nDefaultTimeOut, lpSecurityAttributes);
  });
}

WINBASEAPI BOOL WINAPI WaitNamedPipeA(LPCSTR lpNamedPipeName, DWORD nTimeOut) {
  return winplat::edge::call("WaitNamedPipeA", FALSE,
                             [&] { return WaitNamedPipeW(Wide(lpNamedPipeName).get(), nTimeOut); });
}
