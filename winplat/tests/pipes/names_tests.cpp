// Pipe names: the forms a client opens, names compared without case, other computers refused, and
// hostile names that must stay pipes inside the machine's run folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "pipe_test_util.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

using namespace pipe_test;
namespace fs = std::filesystem;

class PipeNames : public testkit::MachineTest {
 protected:
  std::u16string computer() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    EXPECT_TRUE(GetComputerNameW(name, &size));
    return std::u16string(name, size);
  }

  std::set<fs::path> files_under_root() {
    std::set<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(root())) out.insert(e.path());
    return out;
  }
};

TEST_F(PipeNames, ClientFormsReachTheLocalPipe) {
  std::u16string lower = computer();
  for (auto& c : lower) c = static_cast<char16_t>(std::tolower(c));
  const std::u16string forms[] = {
      u"\\\\.\\pipe\\Orbell.Names",
      u"\\\\.\\PIPE\\ORBELL.NAMES",
      u"//./pipe/orbell.names",
      u"\\\\" + computer() + u"\\pipe\\Orbell.Names",
      u"\\\\" + lower + u"\\pipe\\orbell.names",
  };
  for (const auto& form : forms) {
    HANDLE s = server(u"\\\\.\\pipe\\Orbell.Names");
    ASSERT_NE(s, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WaitNamedPipeW(form.c_str(), NMPWAIT_WAIT_FOREVER)) << testkit::u8(form);
    HANDLE c = message_client(form.c_str());
    ASSERT_NE(c, INVALID_HANDLE_VALUE) << testkit::u8(form);
    ASSERT_TRUE(send(c, "hi"));
    EXPECT_EQ(receive(s), "hi");
    CloseHandle(c);
    CloseHandle(s);
  }
}

TEST_F(PipeNames, OpenErrorsByForm) {
  HANDLE s = server(u"\\\\.\\pipe\\Orbell.Names");
  struct Case {
    std::u16string path;
    DWORD error;
  } cases[] = {
      {u"\\\\OTHER\\pipe\\Orbell.Names", ERROR_BAD_NETPATH},
      {u"\\\\OTHER\\pipe\\x", ERROR_BAD_NETPATH},
      {u"\\\\.\\pipe\\Orbell.Missing", ERROR_FILE_NOT_FOUND},
      {u"\\\\" + computer() + u"\\pipe\\Orbell.Missing", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(client(c.path.c_str()), INVALID_HANDLE_VALUE) << testkit::u8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << testkit::u8(c.path);
    SetLastError(0);
    EXPECT_FALSE(WaitNamedPipeW(c.path.c_str(), 1)) << testkit::u8(c.path);
    EXPECT_EQ(GetLastError(), c.error) << testkit::u8(c.path);
  }
  CloseHandle(s);
}

TEST_F(PipeNames, ServerNamesMustBeLocalPipePaths) {
  const std::u16string bad[] = {
      u"\\\\" + computer() + u"\\pipe\\x",          u"\\\\.\\pipe\\", u"\\\\.\\mailslot\\x", u"C:\\pipe\\x",
      u"\\\\.\\pipe\\" + std::u16string(257, u'n'),
  };
  for (const auto& name : bad) {
    SetLastError(0);
    EXPECT_EQ(server(name.c_str()), INVALID_HANDLE_VALUE) << testkit::u8(name);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << testkit::u8(name);
  }
}

// Each hostile name is a pipe of its own, reachable by that name only, and leaves no file outside
// <root>/run/pipes.
TEST_F(PipeNames, HostileNamesStayPipesInsideTheRunFolder) {
  const std::u16string names[] = {
      u"..\\..\\x",
      u"../../x",  // the same pipe as the one above: slashes are backslashes
      u"..%5C..%5Cx",
      u"/",
      u"a/b",
      u"a\\b",
      u"*?<>|:\"",
      u"tab\tand\x7f",
      u"\u00e9t\u00e9 \u65e5\u672c",
      u"trailing.",
      std::u16string(256, u'L'),
      std::u16string(255, u'L') + u"M",
      std::u16string(200, u'%'),
  };
  const fs::path pipes_dir = root() / "run" / "pipes";
  auto before = files_under_root();
  std::vector<HANDLE> servers;
  std::set<std::u16string> distinct;
  for (const auto& name : names) {
    std::u16string path = u"\\\\.\\pipe\\" + name;
    std::u16string key = path;
    for (auto& c : key) c = c == u'/' ? u'\\' : c;
    bool is_new = distinct.insert(key).second;
    HANDLE s = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX | (is_new ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                kMessageDuplex, 4, 0, 0, 0, nullptr);
    ASSERT_NE(s, INVALID_HANDLE_VALUE) << testkit::u8(name);
    servers.push_back(s);
    HANDLE c = message_client(path.c_str());
    ASSERT_NE(c, INVALID_HANDLE_VALUE) << testkit::u8(name);
    ASSERT_TRUE(send(c, testkit::u8(name)));
    EXPECT_EQ(receive(s), testkit::u8(name));
    CloseHandle(c);
  }
  for (const auto& p : files_under_root()) {
    if (before.count(p) || p == pipes_dir) continue;
    EXPECT_EQ(p.parent_path(), pipes_dir) << p;
    EXPECT_LE(p.string().size(), pipes_dir.string().size() + 60) << p;
  }
  for (HANDLE s : servers) CloseHandle(s);
}

}  // namespace
