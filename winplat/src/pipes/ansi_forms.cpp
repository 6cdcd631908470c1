// The A forms: pipe names in the machine's ANSI code page, converted and passed to the W forms.
#include <string>

#include "base/api_edge.h"
#include "files/api_edge.h"

namespace {

// nullptr stays nullptr, so the W form reports a missing name its own way.
class Wide {
 public:
  explicit Wide(LPCSTR s) : null_(!s) {
    if (null_) return;
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    text_.resize(n > 0 ? static_cast<size_t>(n) : 1);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, text_.data(), n);
  }
  LPCWSTR get() const { return null_ ? nullptr : text_.c_str(); }

 private:
  bool null_;
  std::u16string text_;
};

}  // namespace


WINBASEAPI HANDLE WINAPI CreateNamedPipeA(LPCSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                                          DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return winplat::edge::call("CreateNamedPipeA", INVALID_HANDLE_VALUE, [&] {
    return CreateNamedPipeW(Wide(lpName).get(), dwOpenMode, dwPipeMode, nMaxInstances, nOutBufferSize, nInBufferSize,
                            nDefaultTimeOut, lpSecurityAttributes);
  });
}

WINBASEAPI BOOL WINAPI WaitNamedPipeA(LPCSTR lpNamedPipeName, DWORD nTimeOut) {
  return winplat::edge::call("WaitNamedPipeA", FALSE, [&] { return WaitNamedPipeW(Wide(lpNamedPipeName).get(), nTimeOut); });
}
