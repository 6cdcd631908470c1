// The short-write switch on WriteFile: a pipe write that carries only part of its buffer, or nothing,
// armed in-process or from machine.ini for another process; disk files are never shortened.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <string>
#include <vector>

#include "pipe_test_util.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

using namespace pipe_test;

constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.ShortWrites";
constexpr DWORD kByteDuplex = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT;

class PipeShortWrites : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::ClearFaults();
  }
  void TearDown() override {
    winplat::ClearFaults();
    MachineTest::TearDown();
  }
};

struct BytePair {
  HANDLE s = INVALID_HANDLE_VALUE;
  HANDLE c = INVALID_HANDLE_VALUE;
  ~BytePair() {
    if (c != INVALID_HANDLE_VALUE) CloseHandle(c);
    if (s != INVALID_HANDLE_VALUE) CloseHandle(s);
  }
};

void open_bytes(BytePair& p) {
  p.s = server(kPipe, 1, kByteDuplex);
  ASSERT_NE(p.s, INVALID_HANDLE_VALUE);
  p.c = client(kPipe);
  ASSERT_NE(p.c, INVALID_HANDLE_VALUE);
  ASSERT_FALSE(ConnectNamedPipe(p.s, nullptr));
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_CONNECTED));
}

DWORD available(HANDLE h) {
  DWORD avail = 99;
  EXPECT_TRUE(PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr));
  return avail;
}

TEST_F(PipeShortWrites, ArmedWritesCarryAtMostTheirCapThenWritesAreWholeAgain) {
  struct {
    DWORD max_bytes;
    unsigned after, times;
    std::vector<DWORD> written;  // per call of a 6-byte write
  } const cases[] = {
      {3, 0, 1, {3, 6, 6, 6}},
      {2, 1, 2, {6, 2, 2, 6}},
      {0, 2, 1, {6, 6, 0, 6}},
      {10, 0, 1, {6, 6, 6, 6}},  // a cap above the length writes the whole buffer
      {1, 1, 0, {6, 1, 1, 1}},   // times 0: from then on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_bytes * 100 + c.after * 10 + c.times);
    BytePair p;
    open_bytes(p);
    winplat::ShortWriteNext("WriteFile", c.max_bytes, c.after, c.times);
    std::string expected;
    for (size_t call = 0; call < c.written.size(); ++call) {
      std::string chunk(6, char('a' + call));
      DWORD n = 99;
      ASSERT_TRUE(WriteFile(p.c, chunk.data(), 6, &n, nullptr)) << GetLastError();
      EXPECT_EQ(n, c.written[call]) << "call " << call;
      expected += chunk.substr(0, n);
    }
    winplat::ClearFaults();
    ASSERT_EQ(available(p.s), expected.size());
    std::string got(expected.size(), '\0');
    DWORD n = 0;
    if (!expected.empty()) {
      ASSERT_TRUE(ReadFile(p.s, got.data(), DWORD(got.size()), &n, nullptr));
    }
    EXPECT_EQ(got.substr(0, n), expected);
  }
}

TEST_F(PipeShortWrites, ZeroCapSucceedsWritingNothing) {
  BytePair p;
  open_bytes(p);
  winplat::ShortWriteNext("WriteFile", 0);
  DWORD n = 99;
  ASSERT_TRUE(WriteFile(p.c, "xyz", 3, &n, nullptr));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(available(p.s), 0u);
}

TEST_F(PipeShortWrites, DiskFilesAreNeverShortened) {
  HANDLE f = CreateFileW(u"C:\\short.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << GetLastError();
  winplat::ShortWriteNext("WriteFile", 1);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(f, "abcd", 4, &n, nullptr));
  EXPECT_EQ(n, 4u);
  CloseHandle(f);
  // The armed switch is still waiting for a pipe write.
  BytePair p;
  open_bytes(p);
  EXPECT_TRUE(WriteFile(p.c, "abcd", 4, &n, nullptr));
  EXPECT_EQ(n, 1u);
}

// Two 10-byte writes; exits with 10 + the bytes the second one reported, so the parent sees what the
// machine.ini switch did in this process.
TESTKIT_CHILD(short_writer) {
  HANDLE h = client(kPipe);
  CHILD_CHECK(1, h != INVALID_HANDLE_VALUE);
  DWORD first = 0, second = 0;
  CHILD_CHECK(2, WriteFile(h, "0123456789", 10, &first, nullptr) && first == 10);
  CHILD_CHECK(3, WriteFile(h, "abcdefghij", 10, &second, nullptr));
  CloseHandle(h);
  return int(10 + second);
}

TEST_F(PipeShortWrites, MachineIniSwitchShortensAnotherProcesssWrites) {
  winplat::SetMachineSetting("short_writes", "WriteFile", "4,1,1");
  HANDLE s = server(kPipe, 1, kByteDuplex);
  ASSERT_NE(s, INVALID_HANDLE_VALUE);
  auto child = testkit::start_child("short_writer");
  ASSERT_TRUE(ConnectNamedPipe(s, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
  EXPECT_EQ(child.wait(), 14);
  std::string got(32, '\0');
  DWORD total = 0, n = 0;
  while (ReadFile(s, got.data() + total, DWORD(got.size() - total), &n, nullptr) && n) total += n;
  EXPECT_EQ(got.substr(0, total), "0123456789abcd");
  CloseHandle(s);
  winplat::SetMachineSetting("short_writes", "WriteFile", "");
}

}  // namespace
