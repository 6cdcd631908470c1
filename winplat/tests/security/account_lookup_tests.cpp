// LookupAccountNameW: an account's SID is the one its tokens carry; the sizes it asks for fit exactly.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "token_test_util.h"

namespace {

class AccountLookup : public testkit::MachineTest {};

std::u16string ComputerName() {
  WCHAR name[64] = {};
  DWORD size = 64;
  EXPECT_TRUE(GetComputerNameW(name, &size));
  return std::u16string(name, size);
}

std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::string out;
  for (const WCHAR* p = text; *p; ++p) out += static_cast<char>(*p);
  LocalFree(text);
  return out;
}

struct Found {
  std::string sid;
  std::u16string domain;
  SID_NAME_USE use = SidTypeInvalid;
};

Found Lookup(const std::u16string& account) {
  BYTE sid[68] = {};
  WCHAR domain[64] = {};
  DWORD sidBytes = sizeof(sid), domainChars = 64;
  Found f;
  EXPECT_TRUE(LookupAccountNameW(nullptr, account.c_str(), sid, &sidBytes, domain, &domainChars, &f.use))
      << GetLastError();
  f.sid = SidText(sid);
  f.domain = std::u16string(domain, domainChars);
  EXPECT_EQ(sidBytes, GetLengthSid(sid));
  return f;
}

TEST_F(AccountLookup, AnAccountHasTheSidOfItsTokens) {
  const std::u16string computer = ComputerName();
  for (const char* account : {"User", "Guest", "Alice"}) {
    std::u16string name(account, account + std::char_traits<char>::length(account));
    Found f = Lookup(name);
    EXPECT_EQ(f.sid, token_test::account_sid(account)) << account;
    EXPECT_EQ(f.domain, computer) << account;
    EXPECT_EQ(f.use, SidTypeUser) << account;
    EXPECT_EQ(Lookup(computer + u"\\" + name).sid, f.sid) << account;
  }
  Found system = Lookup(u"SYSTEM");
  EXPECT_EQ(system.sid, "S-1-5-18");
  EXPECT_EQ(system.domain, u"NT AUTHORITY");
  EXPECT_EQ(system.use, SidTypeWellKnownGroup);
  EXPECT_EQ(Lookup(u"NT AUTHORITY\\LOCAL SERVICE").sid, "S-1-5-19");
}

TEST_F(AccountLookup, SizeQueriesGiveWhatIsNeeded) {
  const std::u16string computer = ComputerName();
  const DWORD neededSid = 28;  // S-1-5-21-a-b-c-rid: 8 + 5 * 4 bytes
  const DWORD neededDomain = static_cast<DWORD>(computer.size() + 1);
  struct Case {
    DWORD sidBytes, domainChars;
    bool ok;
  };
  const Case cases[] = {{0, 0, false},
                        {neededSid - 1, neededDomain, false},
                        {neededSid, neededDomain - 1, false},
                        {neededSid, neededDomain, true},
                        {neededSid + 1, neededDomain + 1, true}};
  for (const Case& c : cases) {
    std::vector<BYTE> sid(c.sidBytes + 1);
    std::vector<WCHAR> domain(c.domainChars + 1);
    DWORD sidBytes = c.sidBytes, domainChars = c.domainChars;
    SID_NAME_USE use = SidTypeInvalid;
    SetLastError(0xBEEF);
    BOOL ok = LookupAccountNameW(nullptr, u"User", c.sidBytes ? sid.data() : nullptr, &sidBytes,
                                 c.domainChars ? domain.data() : nullptr, &domainChars, &use);
    EXPECT_EQ(ok != FALSE, c.ok) << c.sidBytes << "/" << c.domainChars;
    EXPECT_EQ(sidBytes, neededSid) << c.sidBytes << "/" << c.domainChars;
    if (ok) {
      EXPECT_EQ(domainChars, neededDomain - 1);
      EXPECT_EQ(std::u16string(domain.data()), computer);
    } else {
      EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
      EXPECT_EQ(domainChars, neededDomain);
    }
  }
}

TEST_F(AccountLookup, NamesThatAreNoAccountOfThisMachine) {
  BYTE sid[68];
  WCHAR domain[64];
  SID_NAME_USE use;
  struct Case {
    const char16_t* system;
    const char16_t* account;
    DWORD error;
  };
  const Case cases[] = {{nullptr, u"", ERROR_NONE_MAPPED},
                        {nullptr, u"OTHERPC\\User", ERROR_NONE_MAPPED},
                        {nullptr, u"NT AUTHORITY\\User", ERROR_NONE_MAPPED},
                        {nullptr, u"a\\b\\c", ERROR_NONE_MAPPED},
                        {u"OTHERPC", u"User", RPC_S_SERVER_UNAVAILABLE}};
  for (const Case& c : cases) {
    DWORD sidBytes = sizeof(sid), domainChars = 64;
    SetLastError(0xBEEF);
    EXPECT_FALSE(LookupAccountNameW(c.system, c.account, sid, &sidBytes, domain, &domainChars, &use));
    EXPECT_EQ(GetLastError(), c.error);
  }
  DWORD sidBytes = sizeof(sid), domainChars = 64;
  EXPECT_FALSE(LookupAccountNameW(nullptr, nullptr, sid, &sidBytes, domain, &domainChars, &use));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

}  // namespace
