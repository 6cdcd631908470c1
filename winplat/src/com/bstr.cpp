// BSTR: one block of [4 unused][4-byte length in bytes][characters][NUL]; the BSTR points at the
// characters, so the length sits just before them and the characters are 8-byte aligned.
#include <oleauto.h>

#include <cstdlib>
#include <cstring>

#include "base/api_edge.h"

namespace {

constexpr size_t kHeader = 8;
constexpr size_t kMaxBytes = 0x7ffffff0;

unsigned char* block_of(BSTR s) { return reinterpret_cast<unsigned char*>(s) - kHeader; }

BSTR allocate(const void* data, size_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(kHeader + bytes + sizeof(WCHAR)));
  if (!block) return nullptr;
  auto len = static_cast<DWORD>(bytes);
  std::memset(block, 0, 4);
  std::memcpy(block + 4, &len, sizeof len);
  if (data)
    std::memcpy(block + kHeader, data, bytes);
  else
    std::memset(block + kHeader, 0, bytes);
  std::memset(block + kHeader + bytes, 0, sizeof(WCHAR));
  return reinterpret_cast<BSTR>(block + kHeader);
}

size_t length_of(const OLECHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

WINBASEAPI BSTR WINAPI SysAllocString(const OLECHAR* psz) {
  return winplat::edge::call("SysAllocString", nullptr, [&]() -> BSTR {
  return psz ? allocate(psz, length_of(psz) * sizeof(OLECHAR)) : nullptr;
  });
}

WINBASEAPI BSTR WINAPI SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  return winplat::edge::call("SysAllocStringLen", nullptr, [&]() -> BSTR {
  return allocate(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
  });
}

WINBASEAPI INT WINAPI SysReAllocString(BSTR* pbstr, const OLECHAR* psz) {
  return winplat::edge::call("SysReAllocString", FALSE, [&]() -> INT {
  if (!pbstr) return FALSE;
  BSTR fresh = SysAllocString(psz);
  if (psz && !fresh) return FALSE;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return TRUE;
  });
}

WINBASEAPI void WINAPI SysFreeString(BSTR bstrString) {
  winplat::edge::run("SysFreeString", [&] {
  if (bstrString) std::free(block_of(bstrString));
  });
}

WINBASEAPI UINT WINAPI SysStringByteLen(BSTR bstr) {
  return winplat::edge::always("SysStringByteLen", {}, [&]() -> UINT {
  if (!bstr) return 0;
  DWORD len;
  std::memcpy(&len, block_of(bstr) + 4, sizeof len);
  return len;
  });
}

WINBASEAPI UINT WINAPI SysStringLen(BSTR pbstr) {
  return winplat::edge::always("SysStringLen", {}, [&]() -> UINT { return SysStringByteLen(pbstr) / sizeof(OLECHAR); });
}
