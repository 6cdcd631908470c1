// What a token says: its user as a SID string, its DWORD-sized classes; and running as another account.
#pragma once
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

// Sets an environment variable (the process's identity comes from ORBELL_USER / ORBELL_SESSION) for
// this process and the children it starts while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace token_test
