// What a token says: its user as a SID string, its DWORD-sized classes; and running as another account.
#pragma once
#include "testkit/security.h"
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winplat/process_control.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace token_test {

constexpr DWORD kLong = 30000;

// The token user's SID ("S-1-5-..."); empty when the query fails.
inline std::string user_sid(HANDLE token) {
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buf(size);
  if (!size || !GetTokenInformation(token, TokenUser, buf.data(), size, &size)) return {};
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) return {};
  std::string out;
  for (const WCHAR* p = text; *p; ++p) out += static_cast<char>(*p);
  LocalFree(text);
  return out;
}

inline DWORD token_dword(HANDLE token, TOKEN_INFORMATION_CLASS cls) {
  DWORD value = 0xFFFFFFFF, size = 0;
  if (!GetTokenInformation(token, cls, &value, sizeof value, &size)) return 0xFFFFFFFF;
  return value;
}

// The SID of an account, from a token made for it.
inline std::string account_sid(const char* account) {
  HANDLE t = winplat::CreateSessionToken(account, 1);
  std::string sid = user_sid(t);
  CloseHandle(t);
  return sid;
}

using testkit::ScopedEnv;

}  // namespace token_test
