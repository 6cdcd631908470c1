// Rights: what a handle was opened for, and what a non-administrator may touch (only its own HKU\<SID>).
#include <winplat/control.h>

#include "registry_fixture.h"

// The tests check two limits on access: the rights a handle was opened with, and the account the
// process runs as. The account is switched inside the test process by become, and later calls are
// judged by the new account. Keys that only an administrator can make are therefore created before
// the switch to Guest, and the tests switch back to User before they check the final state.
class RegistryRightsTest : public RegistryTest {
 protected:
  // machine.ini's default accounts: User (administrator, SID ...-1001) and Guest (not, ...-1002).
  static constexpr const char16_t* kUserHive = u"S-1-5-21-1004336348-1177238915-682003330-1001";
  static constexpr const char16_t* kGuestHive = u"S-1-5-21-1004336348-1177238915-682003330-1002";
  void become(const char* account) { winplat::SetMachineSetting("machine", "User", account); }
};

// Each row opens the same key with one access mask and lists the result of query, set, delete and
// sub-key creation. KEY_WRITE contains the right to set values but not to query them, so its query
// is refused. MAXIMUM_ALLOWED gives full rights here because the default account is an
// administrator.
TEST_F(RegistryRightsTest, HandlesDoOnlyWhatTheyWereOpenedFor) {
  HKEY full = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Rights");
  ASSERT_EQ(set(full, u"v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  struct Case {
    REGSAM sam;
    LSTATUS query, set_value, delete_value, create_sub;
  } cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {GENERIC_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {KEY_ALL_ACCESS | KEY_WOW64_64KEY, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {MAXIMUM_ALLOWED, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sam);
    HKEY key = open(HKEY_CURRENT_USER, u"Software\\Orbell\\Rights", c.sam);
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), c.query);
    EXPECT_EQ(set(key, u"w", REG_DWORD, dword_bytes(2)), c.set_value);
    set(full, u"w", REG_DWORD, dword_bytes(2));
    // The value was just written again through the full handle, so a refusal comes from missing
    // rights and a success really had something to delete.
    EXPECT_EQ(RegDeleteValueW(key, u"w"), c.delete_value);
    // Making a sub-key is a right on the parent key itself, not on the handle used to name it.
    HKEY sub = nullptr;
    // The first row creates the sub-key and later rows open it, which succeeds in both cases even
    // for a handle that may only read.
    EXPECT_EQ(RegCreateKeyExW(key, u"sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.create_sub);
    RegCloseKey(sub);
  }
}

TEST_F(RegistryRightsTest, NonAdministratorCannotWriteTheMachineOrOtherUsers) {
  create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Existing");
  become("Guest");
  std::u16string user_software = std::u16string(kUserHive) + u"\\Software";
  HKEY key = nullptr;
  DWORD disposition = 0;
  EXPECT_EQ(
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\New", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
      ERROR_ACCESS_DENIED);
  // The refusal comes when the key is opened, before anything is written.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell", 0, KEY_WRITE, &key), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell", 0, KEY_ALL_ACCESS, &key), ERROR_ACCESS_DENIED);
  // A predefined key needs no open call, so here the account is checked at the write itself.
  EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"v", 0, REG_DWORD, dword_bytes(1).data(), 4), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Existing"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, user_software.c_str(), 0, KEY_SET_VALUE, &key), ERROR_ACCESS_DENIED);
  // Reading is allowed, and MAXIMUM_ALLOWED grants just that.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Existing", 0, nullptr, 0, KEY_READ, nullptr, &key,
                            &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
  HKEY most = open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Existing", MAXIMUM_ALLOWED);
  // "Not found" is the proof of the read right: the lookup ran, and there is no such value.
  EXPECT_EQ(RegQueryValueExW(most, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(set(most, u"v", REG_DWORD, dword_bytes(1)), ERROR_ACCESS_DENIED);
  open(HKEY_USERS, user_software.c_str(), KEY_READ);
  // Its own hive is writable, through HKCU or HKU\<SID>.
  HKEY own = create(HKEY_CURRENT_USER, u"Software\\Orbell");
  EXPECT_EQ(set(own, u"v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  std::u16string guest_software = std::u16string(kGuestHive) + u"\\Software\\Orbell";
  // This is the key just made through HKCU, now reached by Guest's SID under HKU.
  create(HKEY_USERS, guest_software.c_str(), KEY_SET_VALUE);
  become("User");
  // The branch is unchanged: New was never made, and neither delete call removed Existing.
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell"), "[]\n[Existing]\n");
}

TEST_F(RegistryRightsTest, CurrentUserIsEachAccountsOwnHive) {
  // The size is in bytes with the NUL: 5 characters for "User" make 10, and 6 for "Guest" make 12.
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Orbell", u"Who", REG_SZ, u"User", 10), ERROR_SUCCESS);
  become("Guest");
  HKEY key = nullptr;
  // HKCU now leads to Guest's hive, where the key written by User does not exist.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orbell", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, u"Software\\Orbell", u"Who", REG_SZ, u"Guest", 12), ERROR_SUCCESS);
  become("User");
  EXPECT_EQ(testkit::registry_value(HKEY_CURRENT_USER, u"Software\\Orbell", u"Who"), "REG_SZ \"User\"");
  std::u16string guest = std::u16string(kGuestHive) + u"\\Software\\Orbell";
  // Both values still exist side by side, each under its owner's SID, so Guest's write did not
  // replace User's.
  EXPECT_EQ(testkit::registry_value(HKEY_USERS, guest, u"Who"), "REG_SZ \"Guest\"");
  std::u16string user = std::u16string(kUserHive) + u"\\Software\\Orbell";
  EXPECT_EQ(testkit::registry_value(HKEY_USERS, user, u"Who"), "REG_SZ \"User\"");
}
