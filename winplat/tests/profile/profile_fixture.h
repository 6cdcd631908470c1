// A machine per test, with INI files written and read as raw bytes on the host.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

class ProfileTest : public testkit::MachineTest {
 protected:
  void put_file(std::u16string_view windows_path, const std::string& bytes) {
    std::ofstream out(host(windows_path), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string file_bytes(std::u16string_view windows_path) {
    std::ifstream in(host(windows_path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// Little-endian UTF-16 with its byte-order mark.
inline std::string utf16_file(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// A returned list "a\0b\0\0" as {"a", "b"}, reading `count` characters.
inline std::vector<std::string> split_list(const WCHAR* buf, DWORD count) {
  std::vector<std::string> out;
  std::u16string all(buf, count);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) end = all.size();
    out.push_back(testkit::u8(all.substr(start, end - start)));
    start = end + 1;
  }
  return out;
}
