/*
 * Checks how CouSetupNullPipe and CouUnsetupNullPipe edit the NullSessionPipes multi-string under
 * the server's parameters key. The fixture creates that key, Store plants raw bytes in the value,
 * and List renders the result as text for comparison. Names are matched with their case, and an
 * edit that has nothing to change still succeeds.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "optionui/runtime/ou_pipe.h"
#include "testkit/machine_test.h"
#include "testkit/registry_dump.h"

namespace {

constexpr WCHAR kParameters[] = u"SYSTEM\\CurrentControlSet\\Services\\lanmanserver\\parameters";

class NullSessionPipes : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kParameters, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    testkit::MachineTest::TearDown();
  }
  // Writes the characters exactly as given, adding no terminator, so a test can plant a malformed
  // list. Callers pass an explicit length because the string would otherwise end at its first
  // null.
  void Store(std::u16string bytes) {
    ASSERT_EQ(RegSetValueExW(key_, u"NullSessionPipes", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size() * sizeof(WCHAR))),
              ERROR_SUCCESS);
  }
  std::string List() const { return testkit::registry_value(HKEY_LOCAL_MACHINE, kParameters, u"NullSessionPipes"); }
  HKEY key_ = nullptr;
};

TEST_F(NullSessionPipes, AddingAppendsUnlessTheSameNameIsThere) {
  Store(std::u16string(u"Alpha\0Beta\0\0", 12));
  struct Case {
    const char16_t* name;
    const char* after;
  } cases[] = {
      {u"ZpsOu", R"(REG_MULTI_SZ ["Alpha", "Beta", "ZpsOu"])"},
      {u"ZpsOu", R"(REG_MULTI_SZ ["Alpha", "Beta", "ZpsOu"])"},            // same case: unchanged
      {u"zpsou", R"(REG_MULTI_SZ ["Alpha", "Beta", "ZpsOu", "zpsou"])"},  // other case: a second entry
  };
  // The cases share one stored list and build on each other, so their order matters.
  for (const Case& c : cases) {
    EXPECT_TRUE(CouSetupNullPipe(c.name));
    EXPECT_EQ(List(), c.after);
  }
}

TEST_F(NullSessionPipes, EmptyListGetsTheNameAsItsOnlyEntry) {
  Store(std::u16string(u"\0", 1));
  EXPECT_TRUE(CouSetupNullPipe(u"ZpsOu"));
  EXPECT_EQ(List(), R"(REG_MULTI_SZ ["ZpsOu"])");
}

TEST_F(NullSessionPipes, ListIsReadOnlyWithinItsBytes) {
  // The 10 characters end with the "a" of Beta. The last entry must be closed by the value's size,
  // and the new name must still become an entry of its own.
  Store(std::u16string(u"Alpha\0Beta", 10));  // no terminators at all
  EXPECT_TRUE(CouSetupNullPipe(u"Gamma"));
  EXPECT_EQ(List(), R"(REG_MULTI_SZ ["Alpha", "Beta", "Gamma"])");
}

TEST_F(NullSessionPipes, RemovingTakesOutTheExactEntry) {
  Store(std::u16string(u"Alpha\0ZpsOu\0Beta\0\0", 18));
  EXPECT_TRUE(CouUnsetupNullPipe(u"zpsou"));  // no entry in this case: nothing written
  EXPECT_EQ(List(), R"(REG_MULTI_SZ ["Alpha", "ZpsOu", "Beta"])");
  EXPECT_TRUE(CouUnsetupNullPipe(u"ZpsOu"));
  EXPECT_EQ(List(), R"(REG_MULTI_SZ ["Alpha", "Beta"])");
  EXPECT_TRUE(CouUnsetupNullPipe(u"Alpha"));
  EXPECT_TRUE(CouUnsetupNullPipe(u"Beta"));
  EXPECT_EQ(List(), R"(REG_MULTI_SZ [])");
}

TEST_F(NullSessionPipes, MissingValueOrKeyIsAnIoError) {
  CouSetLastError(0);
  EXPECT_FALSE(CouSetupNullPipe(u"ZpsOu"));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_IO);
  EXPECT_FALSE(CouUnsetupNullPipe(u"ZpsOu"));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_IO);
  EXPECT_EQ(List(), "<missing>");
  RegCloseKey(key_);
  // Clearing the handle keeps TearDown from closing the same key a second time.
  key_ = nullptr;
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kParameters), ERROR_SUCCESS);
  CouSetLastError(0);
  EXPECT_FALSE(CouSetupNullPipe(u"ZpsOu"));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_IO);
}

}  // namespace
