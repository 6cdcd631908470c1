// A machine per test plus helpers that keep the registry tests short.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/registry_control.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/registry_dump.h"
#include "testkit/strings.h"

class RegistryTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    for (HKEY k : opened_) RegCloseKey(k);
    opened_.clear();
    testkit::MachineTest::TearDown();
  }

  // Creates (or opens) root\path and keeps the handle until the test ends.
  HKEY create(HKEY root, const char16_t* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &key, nullptr);
    EXPECT_EQ(rc, ERROR_SUCCESS) << testkit::u8(path);
    if (key) opened_.push_back(key);
    return key;
  }
  HKEY open(HKEY root, const char16_t* path, REGSAM sam = KEY_READ) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, path, 0, sam, &key);
    EXPECT_EQ(rc, ERROR_SUCCESS) << testkit::u8(path);
    if (key) opened_.push_back(key);
    return key;
  }

 private:
  std::vector<HKEY> opened_;
};

// The bytes of a UTF-16 string, with or without its terminator.
inline std::vector<BYTE> wbytes(std::u16string_view s, bool with_nul = true) {
  std::vector<BYTE> out((s.size() + (with_nul ? 1 : 0)) * 2, 0);
  std::memcpy(out.data(), s.data(), s.size() * 2);
  return out;
}

inline std::vector<BYTE> dword_bytes(DWORD v) {
  std::vector<BYTE> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

inline LSTATUS set(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}
