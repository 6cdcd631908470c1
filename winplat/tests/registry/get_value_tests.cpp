// RegGetValueW: type filters, the terminator guarantee for strings, and its failure codes.
#include "registry_fixture.h"

using testkit::BytesEqual;

// SetUp stores one value of each interesting shape under a single key, and the tests read them
// back through RegGetValueW with different flags and buffer sizes. The base SetUp has to run
// first, since it prepares the machine the key is created on. The stored bytes are chosen so that
// some strings lack terminators and some binaries have the size of a number.
class RegistryGetValueTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    key_ = create(HKEY_CURRENT_USER, u"Software\\Orbell\\Get");
    ASSERT_EQ(set(key_, u"Sz", REG_SZ, wbytes(u"tape")), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Bare", REG_SZ, wbytes(u"tape", false)), ERROR_SUCCESS);
    // The length 3 is given because the literal would otherwise end at its inner NUL. With the NUL
    // from wbytes the value holds a, NUL, b, NUL, one short of the double NUL that ends a
    // REG_MULTI_SZ.
    ASSERT_EQ(set(key_, u"Multi", REG_MULTI_SZ, wbytes(std::u16string(u"a\0b", 3))), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Dword", REG_DWORD, dword_bytes(42)), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Bin4", REG_BINARY, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Bin3", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Qword", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(key_, u"Expand", REG_EXPAND_SZ, wbytes(u"%NoSuchVariable%\\x")), ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

// RRF_RT_DWORD also admits REG_BINARY but insists on 4 bytes, so Bin4 passes and Bin3 is a
// mismatch. A REG_EXPAND_SZ is expanded and reported as REG_SZ unless RRF_NOEXPAND is set, so
// asking for the unexpanded type without that flag is an invalid parameter, as is a call with no
// type bits.
TEST_F(RegistryGetValueTest, TypeFiltersDecideWhatIsReturned) {
  struct Case {
    const char16_t* name;
    DWORD flags;
    LSTATUS rc;
    DWORD type;  // on success
  } cases[] = {
      {u"Sz", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ},
      {u"Sz", RRF_RT_ANY, ERROR_SUCCESS, REG_SZ},
      {u"Sz", RRF_RT_REG_DWORD, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Dword", RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD},
      {u"Dword", RRF_RT_REG_SZ | RRF_RT_REG_MULTI_SZ, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY},
      {u"Bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0},
      {u"Bin3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY},
      {u"Qword", RRF_RT_QWORD, ERROR_SUCCESS, REG_QWORD},
      {u"Multi", RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ},
      {u"Expand", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ},
      {u"Expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ},
      {u"Expand", RRF_RT_REG_SZ | RRF_NOEXPAND, ERROR_UNSUPPORTED_TYPE, 0},
      {u"Expand", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0},
      {u"Sz", RRF_NOEXPAND, ERROR_INVALID_PARAMETER, 0},
      {u"Absent", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.name) + " flags " + std::to_string(c.flags));
    BYTE buf[128];
    // Both are set again for each case because the call writes to them; 0xDEAD makes sure a type
    // left untouched cannot match.
    DWORD type = 0xDEAD, cb = sizeof buf;
    EXPECT_EQ(RegGetValueW(key_, nullptr, c.name, c.flags, &type, buf, &cb), c.rc);
    if (c.rc == ERROR_SUCCESS) {
      EXPECT_EQ(type, c.type);
    }
  }
}

TEST_F(RegistryGetValueTest, StringsComeBackTerminated) {
  struct Case {
    const char16_t* name;
    std::vector<BYTE> expected;
  } cases[] = {
      {u"Sz", wbytes(u"tape")},
      {u"Bare", wbytes(u"tape")},
      {u"Multi", wbytes(std::u16string(u"a\0b\0", 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.name));
    const DWORD n = static_cast<DWORD>(c.expected.size());
    DWORD cb = 0;
    // With no buffer the call reports the size including any terminator it will add: 10 bytes for
    // Bare, though only 8 are stored.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\Orbell\\Get", c.name, RRF_RT_ANY, nullptr, nullptr, &cb),
              ERROR_SUCCESS);
    EXPECT_EQ(cb, n);
    // The 0xCC fill shows that the terminator was written by the call and was not a zero already
    // there.
    std::vector<BYTE> buf(64, 0xCC);
    cb = n - 1;
    EXPECT_EQ(RegGetValueW(key_, nullptr, c.name, RRF_RT_ANY, nullptr, buf.data(), &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, n);
    cb = static_cast<DWORD>(buf.size());
    EXPECT_EQ(RegGetValueW(key_, nullptr, c.name, RRF_RT_ANY, nullptr, buf.data(), &cb), ERROR_SUCCESS);
    EXPECT_TRUE(BytesEqual(c.expected, std::span(buf).first(cb)));
  }
}

TEST_F(RegistryGetValueTest, FailuresZeroTheBufferWhenAsked) {
  BYTE buf[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  DWORD cb = 4;
  EXPECT_EQ(RegGetValueW(key_, nullptr, u"Sz", RRF_RT_ANY | RRF_ZEROONFAILURE, nullptr, buf, &cb), ERROR_MORE_DATA);
  // Only the 4 bytes announced in cb are cleared; the rest of the array keeps its ones.
  EXPECT_TRUE(BytesEqual(std::vector<BYTE>{0, 0, 0, 0, 1, 1, 1, 1}, buf));
  cb = 8;
  EXPECT_EQ(RegGetValueW(key_, nullptr, u"Sz", RRF_RT_ANY, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegGetValueW(key_, u"Missing", u"Sz", RRF_RT_ANY, nullptr, buf, &cb), ERROR_FILE_NOT_FOUND);
}
