// Keys: predefined handles, create/open, names without case, enumeration and counting, deletion.
#include <winplat/control.h>

#include <filesystem>

#include "registry_fixture.h"

using testkit::u8;

// These tests drive the key functions through create and open, whose handles the fixture closes at
// the end of each test, and through direct calls where a failure, a disposition or a special
// option matters. Results are often compared as a registry_dump text, in which the dumped key
// itself is "[]" and keys below it appear by relative path. Most tests build their own small
// branch first, and the last ones also drop volatile keys or switch the whole machine.
class RegistryKeyTest : public RegistryTest {};

TEST_F(RegistryKeyTest, PredefinedKeysHaveTheSignExtendedValues) {
  struct Case {
    HKEY key;
    uint64_t value;
  } cases[] = {
      {HKEY_CLASSES_ROOT, 0xFFFFFFFF80000000ull},     {HKEY_CURRENT_USER, 0xFFFFFFFF80000001ull},
      {HKEY_LOCAL_MACHINE, 0xFFFFFFFF80000002ull},    {HKEY_USERS, 0xFFFFFFFF80000003ull},
      {HKEY_PERFORMANCE_DATA, 0xFFFFFFFF80000004ull}, {HKEY_CURRENT_CONFIG, 0xFFFFFFFF80000005ull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reinterpret_cast<uint64_t>(c.key), c.value);
    // Closing a predefined key reports success although no open call handed it out.
    EXPECT_EQ(RegCloseKey(c.key), ERROR_SUCCESS);
  }
  // A number that was never handed out as a handle must be refused by close, open and query alike.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
  HKEY out = nullptr;
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyExW(bogus, u"x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(bogus, u"x", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeyTest, CreateMakesEveryLevelAndReportsTheDisposition) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // One call makes Orbell, Tape and Model A, and the trailing backslash adds no further level. The
  // disposition speaks of the last key in the path.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Tape\\Model A\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The same path in other case opens the existing key, and the dump below shows that the first
  // spelling is kept.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software\\ORBELL\\tape\\MODEL A", 0, nullptr, 0, KEY_READ, nullptr,
                            &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell"), "[]\n[Tape]\n[Tape\\Model A]\n");
  // A path may end with a backslash but not begin with one.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\x", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\x", 0, nullptr, 0, KEY_READ, nullptr, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeyTest, OpenFindsKeysWithoutCaseAndAnEmptyPathReopens) {
  HKEY made = create(HKEY_CURRENT_USER, u"Software\\MiXed Ä");
  // Starting from a non-null value proves that the failed open cleared the output.
  HKEY key = reinterpret_cast<HKEY>(static_cast<uintptr_t>(1));
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  HKEY same = open(HKEY_CURRENT_USER, u"SOFTWARE\\mixed ä", KEY_ALL_ACCESS);
  // An empty path gives a second handle to the same key, so a value set through it is seen through
  // the first handle too.
  HKEY again = open(same, u"", KEY_ALL_ACCESS);
  EXPECT_NE(again, same);
  ASSERT_EQ(set(again, u"v", REG_DWORD, dword_bytes(7)), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(made, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(HKEY_CURRENT_USER, u"Software"), "[]\n[MiXed Ä]\n\"v\" = REG_DWORD 0x00000007\n");
  // The older forms hand back the key itself for an empty path.
  HKEY legacy = nullptr;
  EXPECT_EQ(RegOpenKeyW(made, nullptr, &legacy), ERROR_SUCCESS);
  EXPECT_EQ(legacy, made);
  // Here legacy is the very handle in made, which the fixture already closes, so it must not be
  // closed separately.
  EXPECT_EQ(RegCreateKeyW(made, u"", &legacy), ERROR_SUCCESS);
  EXPECT_EQ(legacy, made);
}

TEST_F(RegistryKeyTest, SubKeysEnumerateAlphabeticallyWithWindowsCounting) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Enum");
  // The keys are made out of order, so the expected list cannot come from creation order.
  for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"Bravo"}) create(key, name);
  const char* expected[] = {"Alpha", "Bravo", "charlie", "delta"};
  for (DWORD i = 0; i < 4; ++i) {
    WCHAR name[16];
    // On input cch is the room in characters including the NUL, on output the length without it,
    // so it has to be set again before each call.
    DWORD cch = 16;
    FILETIME written{};
    ASSERT_EQ(RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_EQ(u8(name), expected[i]);
    EXPECT_EQ(cch, std::strlen(expected[i]));
    EXPECT_NE(written.dwHighDateTime, 0u);
  }
  WCHAR name[16];
  DWORD cch = 16;
  // Four sub-keys have the indexes 0 to 3, so index 4 is the first past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 4, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  struct Size {
    DWORD cch;
    // Index 2 is "charlie", so 8 characters just hold it with its NUL, while 7 leave no room for
    // the NUL.
    LSTATUS rc;
  } sizes[] = {{8, ERROR_SUCCESS}, {7, ERROR_MORE_DATA}, {1, ERROR_MORE_DATA}};  // "charlie" is 7
  for (const auto& s : sizes) {
    cch = s.cch;
    EXPECT_EQ(RegEnumKeyExW(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), s.rc) << s.cch;
    if (s.rc == ERROR_SUCCESS) {
      EXPECT_EQ(cch, 7u);
    }
  }
  // Listing sub-keys needs KEY_ENUMERATE_SUB_KEYS, which KEY_QUERY_VALUE does not include.
  HKEY no_enum = open(HKEY_CURRENT_USER, u"Software\\Orbell\\Enum", KEY_QUERY_VALUE);
  cch = 16;
  EXPECT_EQ(RegEnumKeyExW(no_enum, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKeyTest, ValuesEnumerateInCreationOrderWithWindowsCounting) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Values");
  // This order is not alphabetical, which tells the order of values apart from the sorted order of
  // sub-keys.
  ASSERT_EQ(set(key, u"zeta", REG_SZ, wbytes(u"last letter")), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"alpha", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"Mid", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
  const char* order[] = {"zeta", "alpha", "Mid"};
  for (DWORD i = 0; i < 3; ++i) {
    WCHAR name[16];
    DWORD cch = 16;
    ASSERT_EQ(RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(u8(name), order[i]);
    EXPECT_EQ(cch, std::strlen(order[i]));
  }
  WCHAR name[16];
  BYTE data[64];
  DWORD cch = 4, type = 0, cb = sizeof data;  // "zeta" needs 5 with its NUL
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
  // Now the name fits and only the data is too short. The size needed still comes back: 11
  // characters and a NUL at 2 bytes each are 24.
  cch = 5;
  cb = 4;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 24u);  // "last letter" and its NUL
  cch = 5;
  cb = 0;
  // A null data pointer with a size pointer only asks for the size, so a cb of 0 is no failure
  // here.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
  EXPECT_EQ(cb, 24u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // A data buffer without a size pointer is refused, since its length is unknown.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, nullptr), ERROR_INVALID_PARAMETER);
  cch = 16;
  EXPECT_EQ(RegEnumValueW(key, 3, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryKeyTest, QueryInfoCountsInCharactersWithoutTheNul) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Info");
  HKEY sub = nullptr;
  // The class parameter is a pointer to non-const characters, so a literal cannot be passed
  // directly.
  WCHAR cls[] = u"TapeClass";
  ASSERT_EQ(RegCreateKeyExW(key, u"abcdef", 0, cls, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
  RegCloseKey(sub);
  create(key, u"a");
  ASSERT_EQ(set(key, u"n", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"longername", REG_SZ, wbytes(u"0123456789")), ERROR_SUCCESS);
  DWORD subkeys = 0, max_sub = 0, max_class = 0, values = 0, max_name = 0, max_data = 0;
  FILETIME t1{};
  // The maxima are taken over the children: "abcdef" gives 6, its class "TapeClass" 9 and the
  // value name "longername" 10. Data is counted in bytes with its NUL, so "0123456789" gives 11
  // times 2, or 22.
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &max_sub, &max_class, &values, &max_name,
                             &max_data, nullptr, &t1),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  EXPECT_EQ(max_sub, 6u);
  EXPECT_EQ(max_class, 9u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(max_name, 10u);
  EXPECT_EQ(max_data, 22u);
  // The key's own class, with the same buffer rules as names.
  HKEY info = open(key, u"abcdef", KEY_READ);
  WCHAR out[16];
  // "TapeClass" has 9 characters and needs room for 10; the successful call then reports 9.
  DWORD cch = 9;
  EXPECT_EQ(RegQueryInfoKeyW(info, out, &cch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr),
            ERROR_MORE_DATA);
  cch = 10;
  EXPECT_EQ(RegQueryInfoKeyW(info, out, &cch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(cch, 9u);
  EXPECT_EQ(std::u16string(out), u"TapeClass");
  ASSERT_EQ(set(key, u"later", REG_DWORD, dword_bytes(2)), ERROR_SUCCESS);
  FILETIME t2{};
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, &t2),
            ERROR_SUCCESS);
  // The two 32-bit halves are joined into one number so that the times can be compared.
  auto ticks = [](FILETIME t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  // Equality is allowed because both writes may fall within the same clock step.
  EXPECT_GE(ticks(t2), ticks(t1));
}

TEST_F(RegistryKeyTest, DeleteKeyRefusesKeysWithSubKeys) {
  create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver\\PrintLog");
  // Driver still holds PrintLog, so it can go only after its sub-key has been deleted.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver\\Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORBELL\\driver\\printlog"), ERROR_SUCCESS);
  // This is the same key that was refused above; it is now without sub-keys.
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell\\Driver", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orbell"), "[]\n");
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
  // An empty path names the handle's own key, and a predefined root cannot be deleted that way.
  EXPECT_EQ(RegDeleteKeyW(HKEY_USERS, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKeyTest, DeleteTreeRemovesABranchOrEmptiesAKey) {
  HKEY root = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Tree");
  create(root, u"a\\b\\c");
  create(root, u"d");
  ASSERT_EQ(set(root, u"v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  // This handle is still open when its branch is deleted, so an open handle does not hold the
  // deletion back.
  HKEY b = open(root, u"a\\b", KEY_ALL_ACCESS);
  ASSERT_EQ(set(b, u"w", REG_DWORD, dword_bytes(2)), ERROR_SUCCESS);
  // Naming a sub-key removes that key with everything below it, while the value and the sibling in
  // root stay.
  EXPECT_EQ(RegDeleteTreeW(root, u"a"), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(root), "[]\n\"v\" = REG_DWORD 0x00000001\n[d]\n");
  EXPECT_EQ(RegDeleteTreeW(root, u"a"), ERROR_FILE_NOT_FOUND);
  // Without a name the call deletes the values and sub-keys of root but keeps root itself, so the
  // dump still finds an empty key.
  EXPECT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(root), "[]\n");
}

TEST_F(RegistryKeyTest, HandlesOfADeletedKeyFailWithKeyDeleted) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Doomed");
  ASSERT_EQ(set(key, u"v", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Orbell\\Doomed"), ERROR_SUCCESS);
  // Making the key again does not revive the old handle.
  create(HKEY_CURRENT_USER, u"Software\\Orbell\\Doomed");
  WCHAR name[8];
  DWORD cch = 8;
  HKEY sub = nullptr;
  // The old handle stays bound to the deleted key, so these calls report that state and do not
  // reach the new key at the same path.
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(set(key, u"v", REG_DWORD, dword_bytes(2)), ERROR_KEY_DELETED);
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCreateKeyExW(key, u"child", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
  // Even an empty path, which would reopen a living key, fails on a deleted one.
  EXPECT_EQ(RegOpenKeyExW(key, u"", 0, KEY_READ, &sub), ERROR_KEY_DELETED);
  HKEY self = open(HKEY_CURRENT_USER, u"Software\\Orbell\\Doomed", KEY_ALL_ACCESS);
  // A key can be deleted through its own handle with an empty path, after which that handle is
  // dead as well.
  EXPECT_EQ(RegDeleteKeyW(self, u""), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryInfoKeyW(self, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_KEY_DELETED);
}

TEST_F(RegistryKeyTest, FreshMachineHasTheUsualSkeleton) {
  const std::u16string nt = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, nt, u"CurrentBuild"), "REG_SZ \"22631\"");
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, nt, u"CurrentMajorVersionNumber"), "REG_DWORD 0x0000000a");
  // The first 15 characters are the type, the opening quote and the word Windows, so the rest of
  // the product name is left open.
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, nt, u"ProductName").substr(0, 15), "REG_SZ \"Windows");
  EXPECT_EQ(
      testkit::registry_value(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir"),
      "REG_SZ \"C:\\Program Files\"");
  // The results need no check here because open itself expects success for each path.
  for (const char16_t* path : {u"SYSTEM\\CurrentControlSet\\Control", u"SYSTEM\\CurrentControlSet\\Services",
                               u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors", u"SOFTWARE\\Classes"})
    open(HKEY_LOCAL_MACHINE, path);
  open(HKEY_USERS, u".DEFAULT");
  open(HKEY_CURRENT_CONFIG, u"");
}

// A null or empty name means the local machine, and its own name is accepted with or without the
// leading backslashes and in either case. Another name is a bad network path.
TEST_F(RegistryKeyTest, ConnectRegistryReachesOnlyThisComputer) {
  struct Case {
    const char16_t* machine;
    LSTATUS rc;
  } cases[] = {{nullptr, ERROR_SUCCESS},
               {u"", ERROR_SUCCESS},
               {u"ORBELL-PC", ERROR_SUCCESS},
               {u"\\\\orbell-pc", ERROR_SUCCESS},
               {u"\\\\PRINTSERVER", ERROR_BAD_NETPATH}};
  for (const auto& c : cases) {
    HKEY out = nullptr;
    EXPECT_EQ(RegConnectRegistryW(c.machine, HKEY_LOCAL_MACHINE, &out), c.rc) << (c.machine ? u8(c.machine) : "NULL");
    if (c.rc == ERROR_SUCCESS) {
      // The predefined key itself comes back, not a new handle, so there is nothing to close.
      EXPECT_EQ(out, HKEY_LOCAL_MACHINE);
    }
  }
}

TEST_F(RegistryKeyTest, VolatileKeysGoAtRestartAndOnlyHoldVolatileChildren) {
  create(HKEY_CURRENT_USER, u"Software\\Orbell");
  HKEY vol = nullptr, child = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbell\\Session", 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &vol, nullptr),
            ERROR_SUCCESS);
  // A lasting key below a volatile one would lose its parent at restart, so the creation is
  // refused.
  EXPECT_EQ(RegCreateKeyExW(vol, u"Lasting", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_CHILD_MUST_BE_VOLATILE);
  ASSERT_EQ(RegCreateKeyExW(vol, u"Passing", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &child, nullptr),
            ERROR_SUCCESS);
  // These handles came from direct calls and are not in the fixture's list, so the test closes
  // them itself, before the volatile keys are dropped.
  RegCloseKey(child);
  RegCloseKey(vol);
  // This stands in for a restart: Session and Passing go, while their lasting parent remains and
  // is dumped as empty.
  winplat::RegistryDropVolatileKeys();
  EXPECT_EQ(testkit::registry_dump(HKEY_CURRENT_USER, u"Software\\Orbell"), "[]\n");
}

TEST_F(RegistryKeyTest, SwitchingMachinesDropsHandlesAndData) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\First");
  size_t open_before = winplat::RegistryOpenKeyCount();
  EXPECT_GE(open_before, 1u);
  // The second machine lives in a folder beside the first, so it has a store of its own.
  std::filesystem::path other = root().string() + "-second";
  winplat::UseMachine(other);
  EXPECT_EQ(winplat::RegistryOpenKeyCount(), 0u);
  // The handle was dropped by the switch, so it is now unknown, which is a different failure from
  // that of a deleted key.
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orbell\\First", 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);
  // The first machine is made current again before the other folder is removed. Its key is then
  // found once more, so the switch had closed the handles but kept the stored data.
  winplat::UseMachine(root());
  std::filesystem::remove_all(other);
  probe = open(HKEY_CURRENT_USER, u"Software\\Orbell\\First");
  EXPECT_NE(probe, nullptr);
}
