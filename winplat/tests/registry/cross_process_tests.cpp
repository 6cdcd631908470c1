// The registry is one store for every process of the machine.
#include <cstdlib>

#include "registry_fixture.h"
#include "testkit/child.h"

namespace {

// Child processes named by TESTKIT_CHILD write and read values under one HKCU key while the parent
// does the same, so each test checks what one process sees of another's work. A child gets its
// input as text arguments and answers only through its exit code, which is 0 or 1, a value read,
// or a registry status.
constexpr const char16_t* kShared = u"Software\\Orbell\\Shared";

DWORD read_dword(const char16_t* name) {
  DWORD v = 0, cb = 4;
  // A failed read gives 0, just as a stored 0 would, so the tests look for non-zero values.
  if (RegGetValueW(HKEY_CURRENT_USER, kShared, name, RRF_RT_REG_DWORD, nullptr, &v, &cb) != ERROR_SUCCESS) return 0;
  return v;
}

}  // namespace

TESTKIT_CHILD(registry_write) {
  DWORD v = static_cast<DWORD>(std::atoi(args.at(1).c_str()));
  std::u16string name = testkit::u16(args.at(0));
  return RegSetKeyValueW(HKEY_CURRENT_USER, kShared, name.c_str(), REG_DWORD, &v, 4) == ERROR_SUCCESS ? 0 : 1;
}

// The value itself is the exit code, so it must be small enough for one; the test uses 55.
TESTKIT_CHILD(registry_read) { return static_cast<int>(read_dword(testkit::u16(args.at(0)).c_str())); }

// Writes 40 values of its own, each in its own call, while another child does the same.
TESTKIT_CHILD(registry_burst) {
  for (DWORD i = 0; i < 40; ++i) {
    // The prefix keeps the two children's names apart: a0 to a39 and b0 to b39.
    std::u16string name = testkit::u16(args.at(0) + std::to_string(i));
    if (RegSetKeyValueW(HKEY_CURRENT_USER, kShared, name.c_str(), REG_DWORD, &i, 4) != ERROR_SUCCESS) return 1;
  }
  return 0;
}

TESTKIT_CHILD(registry_hklm_create) {
  HKEY key = nullptr;
  return static_cast<int>(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\FromChild", 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr));
}

class RegistryCrossProcessTest : public RegistryTest {};

TEST_F(RegistryCrossProcessTest, ValueWrittenByOneProcessIsReadByAnother) {
  ASSERT_EQ(testkit::run_child("registry_write", {"FromChild", "77"}), 0);
  EXPECT_EQ(read_dword(u"FromChild"), 77u);
  DWORD v = 55;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kShared, u"FromParent", REG_DWORD, &v, 4), ERROR_SUCCESS);
  EXPECT_EQ(testkit::run_child("registry_read", {"FromParent"}), 55);
}

TEST_F(RegistryCrossProcessTest, ProcessesWritingAtOnceAllLand) {
  auto a = testkit::start_child("registry_burst", {"a"});
  // Both children are started before either is waited for, so their writes can overlap.
  auto b = testkit::start_child("registry_burst", {"b"});
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  DWORD values = 0;
  HKEY key = open(HKEY_CURRENT_USER, kShared);
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  // Two children with 40 names each make 80; a lost write would lower the count.
  EXPECT_EQ(values, 80u);
  EXPECT_EQ(read_dword(u"b39"), 39u);
}

TEST_F(RegistryCrossProcessTest, AProcessOfANonAdministratorIsRefusedOnTheMachineHive) {
  ::setenv("ORBELL_USER", "Guest", 1);
  int rc = testkit::run_child("registry_hklm_create");
  ::unsetenv("ORBELL_USER");
  EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
  // The same call succeeds without the variable, so the refusal above came from the account.
  EXPECT_EQ(testkit::run_child("registry_hklm_create"), ERROR_SUCCESS);
}
