// A machine with one test printer, and small helpers around the spooler calls.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <winplat/control.h>

#include "testkit/machine_test.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace spooltest {

inline constexpr char16_t kPrinter[] = u"Label Printer";
inline constexpr char16_t kDriver[] = u"Test Label Driver";

class SpoolTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(testkit::create_test_printer(kPrinter, kDriver, u"FILE:"), kPrinter);
  }
  void TearDown() override {
    for (HANDLE h : handles_) ClosePrinter(h);
    MachineTest::TearDown();
  }

  // Opens `name` with the given access (0 = no defaults); nullptr and the error on failure.
  HANDLE open(std::u16string name = kPrinter, ACCESS_MASK access = 0) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (!OpenPrinterW(name.empty() ? nullptr : name.data(), &h, access ? &defaults : nullptr)) return nullptr;
    handles_.push_back(h);
    return h;
  }
  void forget(HANDLE h) { std::erase(handles_, h); }

  // The host file of a Windows path on drive C:, its components matched without case as Windows does.
  std::filesystem::path on_disk(std::u16string_view windows_path) const {
    auto lower = [](std::string s) {
      for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    std::string rest = testkit::u8(windows_path.substr(3));  // after "C:\"
    std::filesystem::path at = root() / "drive_c";
    for (size_t start = 0; start <= rest.size();) {
      size_t end = std::min(rest.find('\\', start), rest.size());
      std::string part = rest.substr(start, end - start);
      std::filesystem::path next = at / part;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(at, ec))
        if (lower(e.path().filename().string()) == lower(part)) next = e.path();
      at = next;
      start = end + 1;
    }
    return at;
  }

  static void become_user(const char* account) { winplat::SetMachineSetting("machine", "User", account); }

 private:
  std::vector<HANDLE> handles_;
};

// Both calls of the size protocol; the filled buffer (empty on failure of the second call).
template <class Call>
std::vector<BYTE> two_calls(Call call) {
  DWORD needed = 0;
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed);
  DWORD again = 0;
  if (!call(buf.data(), needed, &again)) return {};
  EXPECT_EQ(again, needed);
  return buf;
}

// A size query, then the call at needed - 1 (fails, the same size needed), needed and needed + 1 (both
// succeed, nothing written past needed). The answer of the exact call, empty on failure.
template <class Call>
std::vector<BYTE> calls_around_needed(Call call) {
  DWORD needed = 0;
  SetLastError(0xBEEF);
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  if (needed == 0) return {};
  std::vector<BYTE> buf(needed + 1, 0xCC);
  DWORD again = 0;
  SetLastError(0xBEEF);
  EXPECT_FALSE(call(buf.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  again = 0;
  EXPECT_TRUE(call(buf.data(), needed + 1, &again));
  EXPECT_EQ(again, needed);
  EXPECT_EQ(buf[needed], 0xCC);
  buf.resize(needed);
  again = 0;
  if (!call(buf.data(), needed, &again)) return {};
  EXPECT_EQ(again, needed);
  return buf;
}

// Whether a pointer of a packed record points into the caller's buffer.
inline bool inside(const std::vector<BYTE>& buf, const void* p) {
  auto* b = static_cast<const BYTE*>(p);
  return b >= buf.data() && b < buf.data() + buf.size();
}

}  // namespace spooltest
