// Values: the two-call size protocol, exact stored bytes, the default value and names without case.
#include "registry_fixture.h"

using testkit::BytesEqual;

class RegistryValueTest : public RegistryTest {};

TEST_F(RegistryValueTest, SizeQueryThenMoreDataThenData) {
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {u"Sz", REG_SZ, wbytes(u"Label tape 12mm")},
      {u"Multi", REG_MULTI_SZ, wbytes(std::u16string(u"USB001\0TCP_1\0", 13))},
      {u"Dword", REG_DWORD, dword_bytes(0x12345678)},
      {u"Binary", REG_BINARY, {0x1B, 0x7B, 0x00, 0xFF, 0x7D}},
      {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Sizes");
  for (const auto& c : cases) ASSERT_EQ(set(key, c.name, c.type, c.data), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.name));
    const DWORD n = static_cast<DWORD>(c.data.size());
    DWORD type = 0xDEAD, cb = 0;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(cb, n);

    std::vector<BYTE> buf(n + 16, 0xCC);
    cb = n - 1;
    type = 0xDEAD;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buf.data(), &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, n);
    EXPECT_EQ(type, c.type);

    cb = static_cast<DWORD>(buf.size());
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buf.data(), &cb), ERROR_SUCCESS);
    EXPECT_EQ(cb, n);
    EXPECT_TRUE(BytesEqual(c.data, std::span(buf).first(n)));

    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buf.data(), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  }
  DWORD cb = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Absent", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValueTest, BytesAreStoredExactlyAsGiven) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"string with its NUL counted", REG_SZ, wbytes(u"abc", true)},
      {"string without its NUL", REG_SZ, wbytes(u"abc", false)},
      {"empty string, no bytes", REG_SZ, {}},
      {"expandable", REG_EXPAND_SZ, wbytes(u"%SystemRoot%\\system32")},
      {"multi-string without the final NUL", REG_MULTI_SZ, wbytes(std::u16string(u"a\0b", 3))},
      {"odd byte count", REG_SZ, {'a', 0, 'b'}},
      {"none", REG_NONE, {}},
      {"short DWORD", REG_DWORD, {1, 2}},
      {"type Windows does not define", 0x40, {9, 8, 7}},
  };
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Exact");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(set(key, u"v", c.type, c.data), ERROR_SUCCESS);
    BYTE buf[128];
    DWORD type = 0, cb = sizeof buf;
    ASSERT_EQ(RegQueryValueExW(key, u"v", nullptr, &type, buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_TRUE(BytesEqual(c.data, std::span(buf, cb)));
  }
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

TEST_F(RegistryValueTest, DefaultValueIsTheEmptyName) {
  HKEY key = create(HKEY_CLASSES_ROOT, u".orb");
  DWORD cb = 0;
  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(set(key, nullptr, REG_SZ, wbytes(u"Orbell.Label")), ERROR_SUCCESS);
  WCHAR buf[32];
  cb = sizeof buf;
  EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &cb), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"Orbell.Label");
  // Enumerated with an empty name; the classes root is HKLM\SOFTWARE\Classes.
  WCHAR name[8] = u"x";
  DWORD cch = 8;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(cch, 0u);
  EXPECT_EQ(name[0], u'\0');
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.orb", u""), "REG_SZ \"Orbell.Label\"");
}

TEST_F(RegistryValueTest, NamesIgnoreCaseAndRewritingKeepsTheFirstSpelling) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Case");
  ASSERT_EQ(set(key, u"PortName", REG_SZ, wbytes(u"USB001")), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"Übersicht", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"PORTNAME", REG_SZ, wbytes(u"USB002")), ERROR_SUCCESS);
  ASSERT_EQ(set(key, u"üBERSICHT", REG_DWORD, dword_bytes(2)), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(HKEY_CURRENT_USER, u"Software\\Orbell\\Case"),
            "[]\n"
            "\"PortName\" = REG_SZ \"USB002\"\n"
            "\"Übersicht\" = REG_DWORD 0x00000002\n");
}

TEST_F(RegistryValueTest, DeleteValue) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Delete");
  ASSERT_EQ(set(key, u"a", REG_DWORD, dword_bytes(1)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"A"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, u"a"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(key, u"a", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValueTest, SetKeyValueCreatesTheSubKey) {
  HKEY key = create(HKEY_CURRENT_USER, u"Software\\Orbell");
  DWORD one = 1;
  ASSERT_EQ(RegSetKeyValueW(key, u"Printers\\Tape", u"Copies", REG_DWORD, &one, 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(key, nullptr, u"Top", REG_SZ, u"x", 4), ERROR_SUCCESS);
  EXPECT_EQ(testkit::registry_dump(HKEY_CURRENT_USER, u"Software\\Orbell"),
            "[]\n"
            "\"Top\" = REG_SZ \"x\"\n"
            "[Printers]\n"
            "[Printers\\Tape]\n"
            "\"Copies\" = REG_DWORD 0x00000001\n");
}

TEST_F(RegistryValueTest, AnsiFormsConvertNamesAndStringsWithTheAnsiCodePage) {
  // "テープ" in code page 932, the machine's ANSI code page.
  const char tape[] = "\x83\x65\x81\x5B\x83\x76";
  HKEY made = create(HKEY_CURRENT_USER, u"Software\\Orbell\\テープ");
  std::string path = std::string("Software\\Orbell\\") + tape;
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, tape, 0, REG_SZ, reinterpret_cast<const BYTE*>(tape), sizeof tape), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, dword_bytes(3).data(), 4), ERROR_SUCCESS);
  BYTE wide[32];
  DWORD cb = sizeof wide;
  ASSERT_EQ(RegQueryValueExW(made, u"テープ", nullptr, nullptr, wide, &cb), ERROR_SUCCESS);
  EXPECT_TRUE(BytesEqual(wbytes(u"テープ"), std::span(wide, cb)));

  DWORD type = 0;
  cb = 0;
  EXPECT_EQ(RegQueryValueExA(key, tape, nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
  EXPECT_EQ(cb, 7u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  char narrow[16];
  cb = 6;
  EXPECT_EQ(RegQueryValueExA(key, tape, nullptr, &type, reinterpret_cast<BYTE*>(narrow), &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 7u);
  cb = sizeof narrow;
  ASSERT_EQ(RegQueryValueExA(key, tape, nullptr, &type, reinterpret_cast<BYTE*>(narrow), &cb), ERROR_SUCCESS);
  EXPECT_TRUE(
      BytesEqual(std::span(reinterpret_cast<const BYTE*>(tape), 7), std::span(reinterpret_cast<BYTE*>(narrow), cb)));
  DWORD count = 0;
  cb = 4;
  EXPECT_EQ(RegQueryValueExA(key, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&count), &cb), ERROR_SUCCESS);
  EXPECT_EQ(count, 3u);
  RegCloseKey(key);
}
