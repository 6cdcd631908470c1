// A fresh machine with a work folder C:\Work, and shorthands for opening and seeding files there.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "testkit/files.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

class FilesTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    std::filesystem::create_directories(host(u"C:\\Work"));
  }
  void TearDown() override {
    SetCurrentDirectoryW(u"C:\\Windows\\System32");  // the process's current directory outlives the machine
    MachineTest::TearDown();
  }

  // Seeds a file through the host, independently of the functions under test.
  void seed(std::u16string_view path, const std::string& text) {
    std::ofstream(host(path), std::ios::binary) << text;
  }
  std::string contents(std::u16string_view path) {
    auto bytes = testkit::read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
  }
  bool exists(std::u16string_view path) { return std::filesystem::exists(host(path)); }

  static HANDLE open(const char16_t* path, DWORD access, DWORD share = 0, DWORD disposition = OPEN_EXISTING,
                     DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
  }
};

// Closes a handle at the end of a scope.
struct Closer {
  HANDLE h;
  ~Closer() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
};
