// Security descriptors from SDDL strings: the self-relative layout, SID strings, the absolute-form
// functions and the access query that pipes and named objects ask.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstring>

#include "security/security_descriptor.h"
#include "testkit/allocations.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

static_assert(SE_DACL_PRESENT == 0x4 && SE_SACL_PRESENT == 0x10 && SE_DACL_AUTO_INHERITED == 0x400 &&
              SE_DACL_PROTECTED == 0x1000 && SE_SELF_RELATIVE == 0x8000);
static_assert(SDDL_REVISION_1 == 1 && ACL_REVISION == 2 && SECURITY_DESCRIPTOR_MIN_LENGTH == 40);

namespace {

class SddlTest : public testkit::MachineTest {};

struct AceText {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::string sid;
  bool operator==(const AceText&) const = default;
};

std::ostream& operator<<(std::ostream& os, const AceText& a) {
  return os << "{" << int(a.type) << "," << int(a.flags) << ",0x" << std::hex << a.mask << std::dec << "," << a.sid
            << "}";
}

std::string sid_string(PSID sid) {
  if (!sid) return "";
  LPWSTR text = nullptr;
  EXPECT_TRUE(ConvertSidToStringSidW(sid, &text));
  std::string out = text ? u8(text) : "?";
  LocalFree(text);
  return out;
}

// Reads an ACL by its documented layout: the 8-byte header, then per ACE its header, mask and SID.
std::vector<AceText> aces_of(const ACL* acl) {
  std::vector<AceText> out;
  const auto* p = reinterpret_cast<const BYTE*>(acl);
  size_t at = sizeof(ACL);
  for (WORD i = 0; i < acl->AceCount; ++i) {
    ACE_HEADER head;
    std::memcpy(&head, p + at, sizeof head);
    ACCESS_MASK mask;
    std::memcpy(&mask, p + at + 4, 4);
    out.push_back({head.AceType, head.AceFlags, mask, sid_string(const_cast<BYTE*>(p + at + 8))});
    at += head.AceSize;
  }
  EXPECT_EQ(at, acl->AclSize);
  return out;
}

PSECURITY_DESCRIPTOR convert(const char* sddl, ULONG* size = nullptr) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u16(sddl).c_str(), SDDL_REVISION_1, &sd, size))
    return nullptr;
  return sd;
}

}  // namespace

TEST_F(SddlTest, ValidStringsBecomeSelfRelativeDescriptors) {
  const std::string admin = "S-1-5-21-1004336348-1177238915-682003330-500";
  struct Case {
    const char* sddl;
    WORD control;
    ULONG size;
    const char* owner;
    const char* group;
    bool dacl_present;
    bool null_dacl;
    std::vector<AceText> dacl;
  } cases[] = {
      {"D:(A;;GA;;;SY)(A;;GA;;;BA)",
       0x8004,
       72,
       "",
       "",
       true,
       false,
       {{0, 0, GENERIC_ALL, "S-1-5-18"}, {0, 0, GENERIC_ALL, "S-1-5-32-544"}}},
      {"O:BAG:SYD:PAI(A;OICI;FA;;;BA)(D;;WD;;;WD)(A;;0x1200a9;;;BU)",
       0x9404,
       124,
       "S-1-5-32-544",
       "S-1-5-18",
       true,
       false,
       {{0, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, 0x1F01FF, "S-1-5-32-544"},
        {1, 0, WRITE_DAC, "S-1-1-0"},
        {0, 0, 0x1200A9, "S-1-5-32-545"}}},
      {"O:S-1-5-21-1-2-3-1001D:AR(A;ID;GRGW;;;S-1-5-21-1-2-3-1001)(A;;KR;;;AU)",
       0x8104,
       112,
       "S-1-5-21-1-2-3-1001",
       "",
       true,
       false,
       {{0, INHERITED_ACE, GENERIC_READ | GENERIC_WRITE, "S-1-5-21-1-2-3-1001"}, {0, 0, 0x20019, "S-1-5-11"}}},
      {"D:(A;;FA;;;LA)(A;;FRFX;;;IU)(A;;RCSDWDWO;;;CO)",
       0x8004,
       104,
       "",
       "",
       true,
       false,
       {{0, 0, 0x1F01FF, admin}, {0, 0, 0x1200A9, "S-1-5-4"}, {0, 0, 0xF0000, "S-1-3-0"}}},
      {"D:(A;;GX;;;NS)(A;;GR;;;LS)(D;;GA;;;AN)",
       0x8004,
       88,
       "",
       "",
       true,
       false,
       {{0, 0, GENERIC_EXECUTE, "S-1-5-20"}, {0, 0, GENERIC_READ, "S-1-5-19"}, {1, 0, GENERIC_ALL, "S-1-5-7"}}},
      {"D:NO_ACCESS_CONTROL", 0x8004, 20, "", "", true, true, {}},
      {"D:", 0x8004, 28, "", "", true, false, {}},
      {"", 0x8000, 20, "", "", false, false, {}},
      {"G:BU S:(AU;SAFA;GA;;;WD)", 0x8010, 64, "", "S-1-5-32-545", false, false, {}},
  };
  for (const auto& c : cases) {
    ULONG size = 0;
    PSECURITY_DESCRIPTOR sd = convert(c.sddl, &size);
    ASSERT_NE(sd, nullptr) << c.sddl << " error " << GetLastError();
    EXPECT_EQ(size, c.size) << c.sddl;
    EXPECT_EQ(GetSecurityDescriptorLength(sd), c.size) << c.sddl;
    EXPECT_TRUE(IsValidSecurityDescriptor(sd)) << c.sddl;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(sd, &control, &revision));
    EXPECT_EQ(revision, 1u);
    EXPECT_EQ(control, c.control) << c.sddl;
    PSID owner = nullptr;
    BOOL defaulted = TRUE;
    ASSERT_TRUE(GetSecurityDescriptorOwner(sd, &owner, &defaulted));
    EXPECT_EQ(sid_string(owner), c.owner) << c.sddl;
    const auto* relative = static_cast<const SECURITY_DESCRIPTOR_RELATIVE*>(sd);
    EXPECT_EQ(sid_string(relative->Group ? static_cast<BYTE*>(sd) + relative->Group : nullptr), c.group) << c.sddl;
    BOOL present = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    EXPECT_EQ(present != FALSE, c.dacl_present) << c.sddl;
    EXPECT_EQ(dacl == nullptr, !c.dacl_present || c.null_dacl) << c.sddl;
    if (dacl) {
      EXPECT_EQ(dacl->AclRevision, ACL_REVISION) << c.sddl;
      EXPECT_EQ(aces_of(dacl), c.dacl) << c.sddl;
    }
    EXPECT_EQ(LocalFree(sd), nullptr);
  }
}

TEST_F(SddlTest, MalformedStringsFailWithInvalidParameter) {
  const char* bad[] = {
      "D:(A;;GA;;;XX)",
      "D:(A;;GA;;SY)",
      "D:(Z;;GA;;;SY)",
      "D:(A;;QQ;;;SY)",
      "D:(A;;GA;;;SY",
      "D:A;;GA;;;SY)",
      "X:(A;;GA;;;SY)",
      "O:BAO:SY",
      "D:(A;XX;GA;;;SY)",
      "O:S-1-5-",
      "O:S-2-5-18",
      "D:(A;;0xZZ;;;SY)",
      "O:",
      "D:NO_ACCESS_CONTROL(A;;GA;;;SY)",
      "D:(A;;GA;;;SY)junk",
      "D:(OA;;GA;00000000-0000-0000-0000-000000000000;;SY)",
      "D:(A;;GA;;;)",
  };
  for (const char* s : bad) {
    PSECURITY_DESCRIPTOR sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
    SetLastError(0);
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u16(s).c_str(), SDDL_REVISION_1, &sd, nullptr))
        << s;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << s;
  }
  PSECURITY_DESCRIPTOR sd = nullptr;
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", 2, &sd, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:", SDDL_REVISION_1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SddlTest, ResultsAreLocalBlocksFreedWithLocalFree) {
  testkit::AllocationWatch watch;
  PSECURITY_DESCRIPTOR sd = convert("D:(A;;GA;;;SY)(A;;GA;;;BA)");
  ASSERT_NE(sd, nullptr);
  EXPECT_EQ(watch.local(), (testkit::AllocationDelta{1, 72}));
  PSID sid = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(u"SY", &sid));
  LPWSTR text = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(sid, &text));
  EXPECT_EQ(LocalFree(text), nullptr);
  EXPECT_EQ(LocalFree(sid), nullptr);
  EXPECT_EQ(LocalFree(sd), nullptr);
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(SddlTest, SidStringsBothWays) {
  struct Case {
    const char* in;
    const char* out;
    std::vector<BYTE> bytes;  // empty: not checked
  } cases[] = {
      {"S-1-5-18", "S-1-5-18", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}},
      {"SY", "S-1-5-18", {}},
      {"BA", "S-1-5-32-544", {1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 0x02, 0, 0}},
      {"WD", "S-1-1-0", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"s-1-5-32-545", "S-1-5-32-545", {}},
      {"S-1-5", "S-1-5", {1, 0, 0, 0, 0, 0, 0, 5}},
      {"S-1-4294967295-1", "S-1-4294967295-1", {1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}},
      {"S-1-0x123456789ABC-7", "S-1-0x123456789ABC-7", {1, 1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 7, 0, 0, 0}},
      {"S-1-5-21-4294967295-1-2-3", "S-1-5-21-4294967295-1-2-3", {}},
  };
  for (const auto& c : cases) {
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(u16(c.in).c_str(), &sid)) << c.in;
    EXPECT_TRUE(IsValidSid(sid)) << c.in;
    if (!c.bytes.empty()) {
      EXPECT_EQ(GetLengthSid(sid), c.bytes.size()) << c.in;
      EXPECT_TRUE(testkit::BytesEqual(c.bytes, {static_cast<const uint8_t*>(sid), GetLengthSid(sid)})) << c.in;
    }
    EXPECT_EQ(sid_string(sid), c.out) << c.in;
    LocalFree(sid);
  }
  for (const char* bad : {"S-1", "S-1-5-x", "S-2-5-18", "S-1-5--1", "XY", "", "S-1-5-4294967296",
                          "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16"}) {
    PSID sid = nullptr;
    SetLastError(0);
    EXPECT_FALSE(ConvertStringSidToSidW(u16(bad).c_str(), &sid)) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID)) << bad;
  }
  BYTE bad_revision[12] = {2, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  LPWSTR text = nullptr;
  EXPECT_FALSE(IsValidSid(bad_revision));
  EXPECT_FALSE(ConvertSidToStringSidW(bad_revision, &text));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
}

TEST_F(SddlTest, AbsoluteDescriptorWithNullDacl) {
  SECURITY_DESCRIPTOR sd;
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  EXPECT_EQ(sd.Revision, 1);
  EXPECT_EQ(sd.Control, 0);
  EXPECT_TRUE(IsValidSecurityDescriptor(&sd));
  // No DACL at all and a NULL DACL both let everyone in.
  EXPECT_TRUE(winplat::security::grants(&sd, "Guest", GENERIC_ALL, winplat::security::file_mapping()));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
  EXPECT_EQ(sd.Control, SE_DACL_PRESENT);
  EXPECT_EQ(sd.Dacl, nullptr);
  EXPECT_TRUE(winplat::security::grants(&sd, "Guest", GENERIC_ALL, winplat::security::file_mapping()));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, FALSE, nullptr, TRUE));
  EXPECT_EQ(sd.Control, 0);

  PSECURITY_DESCRIPTOR relative = convert("D:");
  ASSERT_NE(relative, nullptr);
  EXPECT_FALSE(SetSecurityDescriptorDacl(relative, TRUE, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  LocalFree(relative);

  BYTE garbage[20] = {7};
  EXPECT_FALSE(IsValidSecurityDescriptor(garbage));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
}

TEST_F(SddlTest, AccessQueryByAccount) {
  winplat::SetMachineSetting("users", "Clerk", "user");  // neither administrator nor guest
  const char* pipe = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGW;;;IU)";
  const GENERIC_MAPPING& files = winplat::security::file_mapping();
  struct Case {
    const char* sddl;
    const char* account;
    ACCESS_MASK desired;
    bool granted;
  } cases[] = {
      {pipe, "SYSTEM", GENERIC_ALL, true},
      {pipe, "User", GENERIC_ALL, true},  // an administrator
      {pipe, "Clerk", GENERIC_READ | GENERIC_WRITE, true},
      {pipe, "Clerk", GENERIC_ALL, false},
      {pipe, "Clerk", WRITE_DAC, false},
      {pipe, "LOCAL SERVICE", GENERIC_READ, false},
      {"D:(D;;GW;;;BU)(A;;GA;;;WD)", "Clerk", 0x0001 /* FILE_READ_DATA */, true},
      // Generic write maps to rights generic read shares (READ_CONTROL, SYNCHRONIZE): those are denied too.
      {"D:(D;;GW;;;BU)(A;;GA;;;WD)", "Clerk", GENERIC_READ, false},
      {"D:(D;;GW;;;BU)(A;;GA;;;WD)", "Clerk", 0x00120116u, false},
      {"D:(D;;GW;;;BU)(A;;GA;;;WD)", "SYSTEM", GENERIC_WRITE, true},
      {"D:(A;;GA;;;WD)(D;;GW;;;BU)", "Clerk", GENERIC_WRITE, true},  // granted before the deny
      {"D:(A;;GA;;;AU)", "Guest", GENERIC_READ, false},              // Guest is not authenticated
      {"D:(A;;GA;;;BG)", "Guest", GENERIC_READ, true},
      {"D:(A;IO;GA;;;WD)", "Clerk", GENERIC_READ, false},  // inherit-only ACEs do not apply
      {"D:", "SYSTEM", GENERIC_READ, false},
      {"D:NO_ACCESS_CONTROL", "Guest", GENERIC_ALL, true},
      {"O:BUD:", "Clerk", READ_CONTROL | WRITE_DAC, true},  // what the owner may always do
      {"O:BUD:", "Clerk", GENERIC_READ, false},
      {"O:BUD:(A;;FR;;;OW)", "Clerk", WRITE_DAC, false},    // an OWNER RIGHTS ACE replaces them
      {"O:BUD:(A;;FR;;;OW)", "Clerk", GENERIC_READ, true},  // and applies to the owner
      {"O:BUD:(A;;FR;;;OW)", "SYSTEM", GENERIC_READ, false},
  };
  for (const auto& c : cases) {
    PSECURITY_DESCRIPTOR sd = convert(c.sddl);
    ASSERT_NE(sd, nullptr) << c.sddl;
    EXPECT_EQ(winplat::security::grants(sd, c.account, c.desired, files), c.granted)
        << c.sddl << " " << c.account << " 0x" << std::hex << c.desired;
    LocalFree(sd);
  }
}
