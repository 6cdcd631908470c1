// Access tokens: the user's SID, the session and elevation, with GetTokenInformation's size rules.
#include <sddl.h>

#include <vector>

#include "base/machine.h"
#include "ipckern_fixture.h"
#include "testkit/strings.h"

namespace ipckern {
namespace {

class TokenTest : public testkit::MachineTest {};

std::string sid_text(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "(invalid)";
  std::string out = testkit::u8(text);
  LocalFree(text);
  return out;
}

TEST_F(TokenTest, TokenUserIsTheAccountsSidAfterTheRecord) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  std::string expected = winplat::machine::user_sid(winplat::machine::identity().user);
  // S-1-5-21-a-b-c-rid: 8 bytes and five sub-authorities, after the 16-byte TOKEN_USER.
  EXPECT_EQ(needed, 16u + 8u + 5u * 4u);
  std::vector<BYTE> buffer(needed);
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(), needed, &size));
  EXPECT_EQ(size, needed);
  auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
  EXPECT_EQ(user->User.Sid, buffer.data() + sizeof(TOKEN_USER));
  EXPECT_EQ(sid_text(user->User.Sid), expected);
  EXPECT_TRUE(CloseHandle(token));
  EXPECT_FALSE(CloseHandle(token));
}

TEST_F(TokenTest, FixedSizeClassesSessionAndElevation) {
  struct Case {
    const char* user;
    DWORD session;
    DWORD elevated;
    DWORD elevation_type;
  } cases[] = {
      {"User", 1, 1, TokenElevationTypeFull},      // an administrator of the machine
      {"Guest", 3, 0, TokenElevationTypeDefault},  // a standard user
  };
  for (const auto& c : cases) {
    HANDLE token = winplat::CreateSessionToken(c.user, c.session);
    ASSERT_NE(token, nullptr);
    struct Query {
      TOKEN_INFORMATION_CLASS cls;
      DWORD expected;
    } queries[] = {{TokenSessionId, c.session},
                   {TokenElevation, c.elevated},
                   {TokenElevationType, c.elevation_type},
                   {TokenType, TokenPrimary}};
    for (const auto& q : queries) {
      DWORD value = 0xDEAD, size = 0;
      EXPECT_TRUE(GetTokenInformation(token, q.cls, &value, sizeof(value), &size)) << c.user << " " << q.cls;
      EXPECT_EQ(value, q.expected) << c.user << " " << q.cls;
      EXPECT_EQ(size, 4u);
      SetLastError(0);
      EXPECT_FALSE(GetTokenInformation(token, q.cls, &value, 2, &size)) << c.user << " " << q.cls;
      EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_LENGTH}) << c.user << " " << q.cls;
      EXPECT_EQ(size, 4u);
    }
    CloseHandle(token);
  }
}

TEST_F(TokenTest, AccessIsChecked) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &token));
  DWORD value = 0, size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetTokenInformation(token, TokenSessionId, &value, sizeof(value), &size));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(token);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
  ASSERT_NE(process, nullptr);
  SetLastError(0);
  EXPECT_FALSE(OpenProcessToken(process, TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  CloseHandle(process);
  SetLastError(0);
  EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x4242), TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

}  // namespace
}  // namespace ipckern
