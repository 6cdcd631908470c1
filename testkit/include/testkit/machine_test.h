// A GoogleTest fixture that puts each test on a fresh simulated machine in a temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace testkit {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& root() const { return root_; }
  // The host file behind a Windows path on this machine ("C:\\Windows\\x.ini").
  std::filesystem::path host(std::u16string_view windows_path) const;

 private:
  std::filesystem::path root_;
};

}  // namespace testkit
