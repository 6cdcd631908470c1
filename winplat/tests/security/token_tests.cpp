// Tokens within one process: a thread's impersonation token, duplicates of either type, the session of a
// token, the session users' tokens, and a user's environment block.
#include <gtest/gtest.h>
#include <userenv.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/process_control.h>
#include <wtsapi32.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "testkit/machine_test.h"
#include "testkit/strings.h"
#include "token_test_util.h"

namespace {

using namespace token_test;

class TokenTest : public testkit::MachineTest {};

TEST_F(TokenTest, AThreadHasATokenOnlyWhileItImpersonates) {
  HANDLE t = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_TOKEN});
  HANDLE guest = winplat::CreateSessionToken("Guest", 2);
  ASSERT_TRUE(ImpersonateLoggedOnUser(guest));
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &t));
  EXPECT_EQ(user_sid(t), user_sid(guest));
  EXPECT_EQ(token_dword(t, TokenSessionId), 2u);
  EXPECT_EQ(token_dword(t, TokenType), DWORD{TokenImpersonation});
  EXPECT_EQ(token_dword(t, TokenImpersonationLevel), DWORD{SecurityImpersonation});
  CloseHandle(t);
  // Another thread of the process does not impersonate; its token is its own business.
  std::thread([] {
    HANDLE other = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &other));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_TOKEN});
  }).join();
  EXPECT_TRUE(RevertToSelf());
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_TOKEN});
  // A process token has no impersonation level.
  DWORD level = 0, size = 0;
  EXPECT_FALSE(GetTokenInformation(guest, TokenImpersonationLevel, &level, sizeof level, &size));
  CloseHandle(guest);
}

TEST_F(TokenTest, DuplicatesOfEitherType) {
  HANDLE self = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_IMPERSONATE, &self));
  HANDLE ident = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(self, 0, nullptr, SecurityIdentification, TokenImpersonation, &ident));
  struct Case {
    HANDLE source;
    SECURITY_IMPERSONATION_LEVEL level;
    TOKEN_TYPE type;
    DWORD error;
  } cases[] = {
      {self, SecurityImpersonation, TokenPrimary, ERROR_SUCCESS},
      {self, SecurityDelegation, TokenImpersonation, ERROR_SUCCESS},
      {ident, SecurityAnonymous, TokenImpersonation, ERROR_SUCCESS},
      {ident, SecurityImpersonation, TokenImpersonation, ERROR_BAD_IMPERSONATION_LEVEL},
      {ident, SecurityImpersonation, TokenPrimary, ERROR_BAD_IMPERSONATION_LEVEL},
      {self, SecurityImpersonation, static_cast<TOKEN_TYPE>(0), ERROR_INVALID_PARAMETER},
      {nullptr, SecurityImpersonation, TokenPrimary, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : cases) {
    HANDLE dup = nullptr;
    BOOL ok = DuplicateTokenEx(c.source, TOKEN_ALL_ACCESS, nullptr, c.level, c.type, &dup);
    EXPECT_EQ(ok ? DWORD{ERROR_SUCCESS} : GetLastError(), c.error) << c.level << " " << c.type;
    if (!ok) continue;
    EXPECT_EQ(token_dword(dup, TokenType), DWORD{static_cast<DWORD>(c.type)});
    EXPECT_EQ(user_sid(dup), user_sid(self));
    CloseHandle(dup);
  }
  HANDLE query_only = nullptr, dup = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &query_only));
  EXPECT_FALSE(DuplicateTokenEx(query_only, 0, nullptr, SecurityImpersonation, TokenPrimary, &dup));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // Only an impersonation token can be a thread's token.
  EXPECT_FALSE(SetThreadToken(nullptr, self));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_TOKEN_TYPE});
  EXPECT_TRUE(SetThreadToken(nullptr, ident));
  HANDLE t = nullptr;
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &t));
  EXPECT_EQ(token_dword(t, TokenImpersonationLevel), DWORD{SecurityIdentification});
  EXPECT_TRUE(SetThreadToken(nullptr, nullptr));
  for (HANDLE h : {self, ident, query_only, t}) CloseHandle(h);
}

TEST_F(TokenTest, OnlyAnAdministratorMovesATokenToAnotherSession) {
  struct Case {
    const char* caller;
    DWORD error;
  } cases[] = {{"User", ERROR_SUCCESS}, {"SYSTEM", ERROR_SUCCESS}, {"Guest", ERROR_PRIVILEGE_NOT_HELD}};
  for (const auto& c : cases) {
    ScopedEnv as("ORBELL_USER", c.caller);
    HANDLE t = winplat::CreateSessionToken("Guest", 1);
    DWORD session = 4;
    BOOL ok = SetTokenInformation(t, TokenSessionId, &session, sizeof session);
    EXPECT_EQ(ok ? DWORD{ERROR_SUCCESS} : GetLastError(), c.error) << c.caller;
    EXPECT_EQ(token_dword(t, TokenSessionId), ok ? 4u : 1u) << c.caller;
    CloseHandle(t);
  }
  HANDLE t = winplat::CreateSessionToken("Guest", 1);
  DWORD session = 4;
  EXPECT_FALSE(SetTokenInformation(t, TokenSessionId, &session, 2));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_LENGTH});
  HANDLE query_only = nullptr;
  ASSERT_TRUE(DuplicateTokenEx(t, TOKEN_QUERY, nullptr, SecurityImpersonation, TokenPrimary, &query_only));
  EXPECT_FALSE(SetTokenInformation(query_only, TokenSessionId, &session, sizeof session));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(query_only);
  CloseHandle(t);
}

TEST_F(TokenTest, OnlyTheSystemAccountGetsASessionUsersToken) {
  HANDLE t = nullptr;
  EXPECT_FALSE(WTSQueryUserToken(1, &t));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PRIVILEGE_NOT_HELD});
  winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
  winplat::SetMachineSetting("sessions", "1", "Console,Active,Guest");
  ScopedEnv system("ORBELL_USER", "SYSTEM");
  ScopedEnv services("ORBELL_SESSION", "0");
  struct Case {
    ULONG session;
    DWORD error;
  } cases[] = {{1, ERROR_SUCCESS}, {0, ERROR_NO_TOKEN}, {77, ERROR_FILE_NOT_FOUND}};
  for (const auto& c : cases) {
    t = nullptr;
    BOOL ok = WTSQueryUserToken(c.session, &t);
    EXPECT_EQ(ok ? DWORD{ERROR_SUCCESS} : GetLastError(), c.error) << c.session;
    if (!ok) continue;
    EXPECT_EQ(user_sid(t), account_sid("Guest"));
    EXPECT_EQ(token_dword(t, TokenSessionId), c.session);
    EXPECT_EQ(token_dword(t, TokenType), DWORD{TokenPrimary});
    CloseHandle(t);
  }
}

std::map<std::u16string, std::u16string> parse_block(const char16_t* block, std::vector<std::u16string>* names) {
  std::map<std::u16string, std::u16string> vars;
  for (const char16_t* p = block; *p; p += std::char_traits<char16_t>::length(p) + 1) {
    std::u16string entry(p);
    size_t eq = entry.find(u'=', 1);
    names->push_back(entry.substr(0, eq));
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return vars;
}

TEST_F(TokenTest, AnEnvironmentBlockForTheTokensUser) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORBELL_OWN", u"mine"));
  struct Case {
    const char* account;
    BOOL inherit;
    const char16_t* profile;
    const char16_t* temp;
  } cases[] = {
      {"Guest", FALSE, u"C:\\Users\\Guest", u"C:\\Users\\Guest\\AppData\\Local\\Temp"},
      {"Guest", TRUE, u"C:\\Users\\Guest", u"C:\\Users\\Guest\\AppData\\Local\\Temp"},
      {"SYSTEM", FALSE, u"C:\\Windows\\system32\\config\\systemprofile", u"C:\\Windows\\Temp"},
  };
  for (const auto& c : cases) {
    HANDLE t = winplat::CreateSessionToken(c.account, 1);
    LPVOID env = nullptr;
    ASSERT_TRUE(CreateEnvironmentBlock(&env, t, c.inherit)) << c.account;
    std::vector<std::u16string> names;
    auto vars = parse_block(static_cast<const char16_t*>(env), &names);
    EXPECT_EQ(vars[u"USERNAME"], testkit::u16(c.account));
    EXPECT_EQ(vars[u"USERPROFILE"], c.profile);
    EXPECT_EQ(vars[u"APPDATA"], std::u16string(c.profile) + u"\\AppData\\Roaming");
    EXPECT_EQ(vars[u"LOCALAPPDATA"], std::u16string(c.profile) + u"\\AppData\\Local");
    EXPECT_EQ(vars[u"TEMP"], c.temp);
    EXPECT_EQ(vars[u"TMP"], c.temp);
    EXPECT_EQ(vars[u"SystemRoot"], u"C:\\Windows");
    EXPECT_EQ(vars.count(u"ORBELL_OWN"), c.inherit ? 1u : 0u) << c.account;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
      return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    })) << c.account;
    EXPECT_TRUE(DestroyEnvironmentBlock(env));
    CloseHandle(t);
  }
  // Without a token: the machine's variables only.
  LPVOID machine = nullptr;
  ASSERT_TRUE(CreateEnvironmentBlock(&machine, nullptr, FALSE));
  std::vector<std::u16string> names;
  auto vars = parse_block(static_cast<const char16_t*>(machine), &names);
  EXPECT_EQ(vars[u"SystemRoot"], u"C:\\Windows");
  EXPECT_EQ(vars.count(u"USERNAME") + vars.count(u"USERPROFILE") + vars.count(u"ORBELL_OWN"), 0u);
  EXPECT_TRUE(DestroyEnvironmentBlock(machine));
  int not_a_block = 0;
  EXPECT_FALSE(DestroyEnvironmentBlock(&not_a_block));
  LPVOID env = nullptr;
  EXPECT_FALSE(CreateEnvironmentBlock(&env, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777)), FALSE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

}  // namespace
