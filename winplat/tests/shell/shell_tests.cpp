// The shell's registry helpers: recursive and empty-only deletes, one-call get/set, user-specific keys.
#include <shlwapi.h>

#include "registry_fixture.h"

class ShellRegistryTest : public RegistryTest {};

TEST_F(ShellRegistryTest, DeleteKeyRemovesWhatRegDeleteKeyRefuses) {
  create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver\\PrintLog\\Deep");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver"), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell"), "[]\n");
  EXPECT_EQ(SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver"), ERROR_FILE_NOT_FOUND);
}

TEST_F(ShellRegistryTest, DeleteEmptyKeyLeavesKeysThatHoldAnything) {
  HKEY root = create(HKEY_CURRENT_USER, u"Software\\Orbell");
  create(root, u"WithSub\\Child");
  HKEY with_value = create(root, u"WithValue");
  ASSERT_EQ(set(with_value, u"v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  create(root, u"Empty");
  struct Case {
    const char16_t* sub;
    LSTATUS rc;
  } cases[] = {{u"WithSub", ERROR_KEY_HAS_CHILDREN},
               {u"WithValue", ERROR_KEY_HAS_CHILDREN},
               {u"Empty", ERROR_SUCCESS},
               {u"Missing", ERROR_FILE_NOT_FOUND}};
  for (const auto& c : cases) EXPECT_EQ(SHDeleteEmptyKeyW(root, c.sub), c.rc) << testkit::u8(c.sub);
  EXPECT_EQ(testkit::registry_dump(root),
            "[]\n[WithSub]\n[WithSub\\Child]\n[WithValue]\n\"v\" = REG_DWORD 0x00000001\n");
}

TEST_F(ShellRegistryTest, SetValueMakesTheKeyAndGetValueFollowsTheSizeProtocol) {
  ASSERT_EQ(SHSetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name", REG_SZ, u"Model B", 16), ERROR_SUCCESS);
  DWORD type = 0, cb = 0;
  EXPECT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name", &type, nullptr, &cb), ERROR_SUCCESS);
  EXPECT_EQ(cb, 16u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  WCHAR buf[16];
  cb = 8;
  EXPECT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name", &type, buf, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 16u);
  cb = sizeof buf;
  EXPECT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name", &type, buf, &cb), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"Model B");
  EXPECT_EQ(SHGetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Missing", u"Name", &type, buf, &cb),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(SHDeleteValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name"), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell", u"Name"), ERROR_FILE_NOT_FOUND);
}

TEST_F(ShellRegistryTest, GetValueExpandsExpandableStrings) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Shell");
  ASSERT_EQ(set(key, u"Dir", REG_EXPAND_SZ, wbytes(u"%SystemRoot%\\Temp")), ERROR_SUCCESS);
  WCHAR buf[64];
  DWORD type = 0, cb = sizeof buf;
  ASSERT_EQ(SHGetValueW(key, nullptr, u"Dir", &type, buf, &cb), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(testkit::u8(buf), "C:\\Windows\\Temp");
  EXPECT_EQ(cb, sizeof(u"C:\\Windows\\Temp"));
}

TEST_F(ShellRegistryTest, CopyKeyCopiesValuesAndSubKeys) {
  HKEY src = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Source");
  ASSERT_EQ(set(src, u"Top", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  HKEY deep = create(src, u"A\\B");
  ASSERT_EQ(set(deep, u"Leaf", REG_BINARY, {1, 2}), ERROR_SUCCESS);
  HKEY dst = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Copy");
  ASSERT_EQ(SHCopyKeyW(HKEY_CURRENT_USER, u"Software\\Orbell\\Source", dst, 0), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(dst), testkit::registry_dump(src));
  EXPECT_EQ(testkit::registry_dump(dst),
            "[]\n\"Top\" = REG_DWORD 0x00000001\n[A]\n[A\\B]\n\"Leaf\" = REG_BINARY 01 02\n");
}

TEST_F(ShellRegistryTest, UserSpecificKeysPreferTheUserAndFallBackToTheMachine) {
  EXPECT_EQ(SHREGSET_DEFAULT, 6);
  HUSKEY us = nullptr;
  ASSERT_EQ(SHRegCreateUSKeyW(u"Software\\Orbell\\US", KEY_ALL_ACCESS, nullptr, &us, SHREGSET_DEFAULT), ERROR_SUCCESS);
  DWORD one = 1, two = 2;
  // HKCU is forced, HKLM written only while the value is not there yet.
  ASSERT_EQ(SHRegWriteUSValueW(us, u"Speed", REG_DWORD, &one, 4, SHREGSET_DEFAULT), ERROR_SUCCESS);
  ASSERT_EQ(SHRegWriteUSValueW(us, u"Speed", REG_DWORD, &two, 4, SHREGSET_DEFAULT), ERROR_SUCCESS);
  ASSERT_EQ(SHRegWriteUSValueW(us, u"MachineOnly", REG_DWORD, &two, 4, SHREGSET_FORCE_HKLM), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_value(HKEY_CURRENT_USER, u"Software\\Orbell\\US", u"Speed"), "REG_DWORD 0x00000002");
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, u"Software\\Orbell\\US", u"Speed"), "REG_DWORD 0x00000001");
  ASSERT_EQ(SHRegCloseUSKey(us), ERROR_SUCCESS);

  ASSERT_EQ(SHRegOpenUSKeyW(u"Software\\Orbell\\US", KEY_READ, nullptr, &us, FALSE), ERROR_SUCCESS);
  struct Case {
    const char16_t* name;
    BOOL ignore_user;
    DWORD expected;
  } cases[] = {{u"Speed", FALSE, 2}, {u"Speed", TRUE, 1}, {u"MachineOnly", FALSE, 2}, {u"Missing", FALSE, 99}};
  for (const auto& c : cases) {
    DWORD v = 0, cb = 4, fallback = 99;
    EXPECT_EQ(SHRegQueryUSValueW(us, c.name, nullptr, &v, &cb, c.ignore_user, &fallback, 4), ERROR_SUCCESS);
    EXPECT_EQ(v, c.expected) << testkit::u8(c.name) << " ignore HKCU " << c.ignore_user;
  }
  DWORD v = 0, cb = 4;
  EXPECT_EQ(SHRegQueryUSValueW(us, u"Missing", nullptr, &v, &cb, FALSE, nullptr, 0), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(SHRegCloseUSKey(us), ERROR_SUCCESS);
  EXPECT_EQ(SHRegOpenUSKeyW(u"Software\\Orbell\\Nowhere", KEY_READ, nullptr, &us, FALSE), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(winplat::RegistryOpenKeyCount(), 0u);
}
