// Files carry rights: the descriptor given at creation (or what the folder passes on, or the machine's
// defaults) decides what the calling thread's effective identity may do.
#include <sddl.h>
#include <winplat/control.h>
#include <winplat/files_control.h>
#include <winplat/process_control.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "files_fixture.h"
#include "testkit/child.h"

namespace {

using testkit::u16;

constexpr DWORD kSentinel = 0xDEADBEEF;
constexpr char kAliceSid[] = "S-1-5-21-1004336348-1177238915-682003330-1003";  // third in [users]

// Alice and Bob are plain users; Guest is in Guests only; User is an administrator.
class FileRightsTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    winplat::SetMachineSetting("users", "Alice", "user");
    winplat::SetMachineSetting("users", "Bob", "user");
  }
  void TearDown() override {
    RevertToSelf();
    FilesTest::TearDown();
  }

  // Creates `path` as the process (an administrator) with descriptor string `sddl` (nullptr: none).
  static bool create_with(const char16_t* path, const char16_t* sddl, bool folder = false) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    if (sddl &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sa.lpSecurityDescriptor, nullptr))
      return false;
    bool ok = false;
    if (folder) {
      ok = CreateDirectoryW(path, &sa);
    } else if (HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, &sa, CREATE_NEW, 0, nullptr); h != INVALID_HANDLE_VALUE) {
      ok = CloseHandle(h);
    }
    LocalFree(sa.lpSecurityDescriptor);
    return ok;
  }
};

// Acts as `account` on this thread ("" stays the process).
bool act_as(const std::string& account) {
  if (account.empty()) return true;
  HANDLE t = winplat::CreateSessionToken(account, account == "SYSTEM" ? 0 : 1);
  BOOL ok = ImpersonateLoggedOnUser(t);
  CloseHandle(t);
  return ok;
}

BOOL open_with(const char16_t* path, DWORD access, DWORD disposition = OPEN_EXISTING) {
  HANDLE h = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h != INVALID_HANDLE_VALUE && CloseHandle(h);
}

enum class Op {
  kRead,
  kWrite,
  kDeleteOpen,
  kCreateFile,
  kDelete,
  kMove,
  kCreateDir,
  kRemoveDir,
  kSetAttributes,
  kTempName
};

BOOL run(Op op, const char16_t* path) {
  std::u16string moved = std::u16string(path) + u".moved";
  switch (op) {
    case Op::kRead:
      return open_with(path, GENERIC_READ);
    case Op::kWrite:
      return open_with(path, GENERIC_WRITE);
    case Op::kDeleteOpen:
      return open_with(path, DELETE);
    case Op::kCreateFile:
      return open_with(path, GENERIC_WRITE, CREATE_NEW);
    case Op::kDelete:
      return DeleteFileW(path);
    case Op::kMove:
      return MoveFileExW(path, moved.c_str(), 0);
    case Op::kCreateDir:
      return CreateDirectoryW(path, nullptr);
    case Op::kRemoveDir:
      return RemoveDirectoryW(path);
    case Op::kSetAttributes:
      return SetFileAttributesW(path, FILE_ATTRIBUTE_HIDDEN);
    case Op::kTempName: {
      WCHAR name[MAX_PATH];
      return GetTempFileNameW(path, u"t", 0, name) != 0;
    }
  }
  return FALSE;
}

struct RightsCase {
  const char16_t* path;
  const char16_t* sddl;  // created with it by the administrator; nullptr: seeded on the host, no descriptor
  bool folder;
  const char* account;  // "" = the process (User, an administrator)
  Op op;
  bool allowed;
  const char16_t* folder_sddl = nullptr;  // the folder holding it is made with this descriptor
};

constexpr char16_t kEveryoneAll[] = u"D:(A;;GA;;;WD)";
constexpr char16_t kReadOnlyForAll[] = u"D:P(A;;FR;;;WD)";
constexpr char16_t kUsersDenyWrite[] = u"D:(D;;0x6;;;BU)(A;;FA;;;WD)";
// FW holds SYNCHRONIZE and READ_CONTROL, so denying it denies every open for reading too.
constexpr char16_t kUsersDenyGenericWrite[] = u"D:(D;;FW;;;BU)(A;;FA;;;WD)";

const RightsCase kRights[] = {
    // The system folders: administrators and SYSTEM change them, users read.
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Alice", Op::kRead, true},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Alice", Op::kWrite, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Alice", Op::kDelete, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Alice", Op::kMove, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Alice", Op::kSetAttributes, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "Guest", Op::kRead, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "", Op::kWrite, true},
    {u"C:\\Windows\\System32\\spool\\drivers\\x.dll", nullptr, false, "SYSTEM", Op::kDelete, true},
    {u"C:\\Windows\\System32\\spool\\drivers\\new.dll", nullptr, false, "Alice", Op::kCreateFile, false},
    {u"C:\\Windows\\System32\\spool\\drivers\\new.dll", nullptr, false, "SYSTEM", Op::kCreateFile, true},
    {u"C:\\Program Files\\Orbell", nullptr, true, "Alice", Op::kRemoveDir, false},
    {u"C:\\Program Files\\Orbell", nullptr, true, "", Op::kRemoveDir, true},
    {u"C:\\Program Files\\Orbell\\app.exe", nullptr, false, "Alice", Op::kRead, true},
    {u"C:\\Program Files\\Orbell\\app.exe", nullptr, false, "Alice", Op::kWrite, false},
    {u"C:\\Program Files\\Orbell2", nullptr, true, "Alice", Op::kCreateDir, false},
    {u"C:\\Program Files\\Orbell2", nullptr, true, "", Op::kCreateDir, true},
    // A profile folder is its user's (and SYSTEM's and the administrators').
    {u"C:\\Users\\Alice\\doc.txt", nullptr, false, "Alice", Op::kWrite, true},
    {u"C:\\Users\\Alice\\doc.txt", nullptr, false, "Alice", Op::kDelete, true},
    {u"C:\\Users\\Alice\\new.txt", nullptr, false, "Alice", Op::kCreateFile, true},
    {u"C:\\Users\\Alice\\doc.txt", nullptr, false, "Bob", Op::kRead, false},
    {u"C:\\Users\\Alice\\doc.txt", nullptr, false, "", Op::kWrite, true},
    // Temp and ProgramData take users' new files, not changes to what is there.
    {u"C:\\Windows\\Temp\\new.tmp", nullptr, false, "Alice", Op::kCreateFile, true},
    {u"C:\\Windows\\Temp\\sub", nullptr, true, "Alice", Op::kCreateDir, true},
    {u"C:\\Windows\\Temp", nullptr, true, "Alice", Op::kTempName, true},
    {u"C:\\Program Files\\Orbell", nullptr, true, "Alice", Op::kTempName, false},
    {u"C:\\ProgramData\\Vendor\\new.dat", nullptr, false, "Alice", Op::kCreateFile, true},
    {u"C:\\ProgramData\\Vendor\\cfg.ini", nullptr, false, "Alice", Op::kRead, true},
    {u"C:\\ProgramData\\Vendor\\cfg.ini", nullptr, false, "Alice", Op::kWrite, false},
    // C:\Users\Public is every interactive user's to change.
    {u"C:\\Users\\Public\\shared.txt", nullptr, false, "Guest", Op::kCreateFile, true},
    {u"C:\\Users\\Public\\seen.txt", nullptr, false, "Guest", Op::kWrite, true},
    // Elsewhere signed-in users add folders at the top and change what is below them.
    {u"C:\\top.txt", nullptr, false, "Alice", Op::kCreateFile, false},
    {u"C:\\AliceDir", nullptr, true, "Alice", Op::kCreateDir, true},
    {u"C:\\Work\\f.txt", nullptr, false, "Alice", Op::kWrite, true},
    {u"C:\\Work\\f.txt", nullptr, false, "Alice", Op::kDelete, true},
    {u"C:\\Work\\f.txt", nullptr, false, "Guest", Op::kRead, false},
    // Descriptors given at creation.
    {u"C:\\Work\\all.txt", kEveryoneAll, false, "Guest", Op::kWrite, true},
    {u"C:\\Work\\all.txt", kEveryoneAll, false, "Guest", Op::kDelete, true},
    {u"C:\\Windows\\all.txt", kEveryoneAll, false, "Alice", Op::kWrite, true},
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "Guest", Op::kRead, true},
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "", Op::kWrite, false},
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "", Op::kSetAttributes, false},
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "", Op::kDeleteOpen, false},
    // The folder's FILE_DELETE_CHILD (administrators have it under C:\Work, users do not) deletes it.
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "", Op::kDelete, true},
    {u"C:\\Work\\ro.txt", kReadOnlyForAll, false, "Alice", Op::kDelete, false},
    {u"C:\\Work\\deny.txt", kUsersDenyWrite, false, "Alice", Op::kRead, true},
    {u"C:\\Work\\deny.txt", kUsersDenyWrite, false, "Alice", Op::kWrite, false},
    {u"C:\\Work\\deny.txt", kUsersDenyWrite, false, "Guest", Op::kWrite, true},
    {u"C:\\Work\\deny.txt", kUsersDenyGenericWrite, false, "Alice", Op::kRead, false},
    {u"C:\\Work\\ro", kReadOnlyForAll, true, "Alice", Op::kRemoveDir, false},
    {u"C:\\Work\\ro\\in.txt", nullptr, false, "", Op::kCreateFile, false, kReadOnlyForAll},
};

bool creates(Op op) { return op == Op::kCreateFile || op == Op::kCreateDir; }

TEST_F(FileRightsTest, TheDescriptorOrTheDefaultDecidesWhatEachIdentityMayDo) {
  int n = 0;
  for (const auto& c : kRights) {
    SCOPED_TRACE(testkit::u8(c.path) + " as '" + c.account + "' op " + std::to_string(int(c.op)));
    // A machine of its own for each case: what one case leaves cannot decide the next.
    winplat::UseMachine(root() / ("case" + std::to_string(++n)));
    winplat::SetMachineSetting("users", "Alice", "user");
    winplat::SetMachineSetting("users", "Bob", "user");
    std::filesystem::create_directories(host(u"C:\\Work"));
    // The object under test and its folders, made by the administrator.
    std::u16string path(c.path), folder = path.substr(0, path.rfind(u'\\'));
    if (c.folder_sddl) {
      ASSERT_TRUE(create_with(folder.c_str(), c.folder_sddl, true));
    } else if (folder.size() > 2) {
      std::filesystem::create_directories(host(folder));
    }
    if (!creates(c.op)) {
      if (c.sddl) {
        ASSERT_TRUE(create_with(c.path, c.sddl, c.folder));
      } else if (c.folder) {
        std::filesystem::create_directories(host(c.path));
      } else {
        seed(c.path, "data");
      }
    }
    ASSERT_TRUE(act_as(c.account));
    SetLastError(kSentinel);
    BOOL ok = run(c.op, c.path);
    DWORD error = GetLastError();
    RevertToSelf();
    EXPECT_EQ(ok, c.allowed ? TRUE : FALSE);
    EXPECT_EQ(error, c.allowed ? error : DWORD{ERROR_ACCESS_DENIED});
  }
}

TEST_F(FileRightsTest, AGivenDescriptorIsKeptAndReadsBack) {
  ASSERT_TRUE(create_with(u"C:\\Work\\all.txt", kEveryoneAll));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\all.txt"), u"D:(A;;GA;;;WD)");
  // A rename and an overwrite keep it.
  ASSERT_TRUE(MoveFileExW(u"C:\\Work\\all.txt", u"C:\\Work\\renamed.txt", 0));
  HANDLE h = CreateFileW(u"C:\\Work\\renamed.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  CloseHandle(h);
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\renamed.txt"), u"D:(A;;GA;;;WD)");
  ASSERT_TRUE(act_as("Guest"));
  EXPECT_TRUE(open_with(u"C:\\Work\\renamed.txt", GENERIC_READ | GENERIC_WRITE));
  RevertToSelf();
  // A deleted file's descriptor does not pass to the next file made with that name.
  ASSERT_TRUE(DeleteFileW(u"C:\\Work\\renamed.txt"));
  ASSERT_TRUE(create_with(u"C:\\Work\\renamed.txt", nullptr));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\renamed.txt"),
            u"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)");
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\missing.txt"), u"");
}

// Another process of the machine: opens args[0] for reading ("r") or writing ("w"), and checks the
// descriptor string it reads for it against args[2] when given. 0 when it opened, else the error.
TESTKIT_CHILD(open_as_process) {
  if (args.size() > 2 && testkit::u8(winplat::FileDescriptorSddl(u16(args[0]))) != args[2]) return 99;
  DWORD access = args.at(1) == "w" ? GENERIC_WRITE : GENERIC_READ;
  HANDLE h = CreateFileW(u16(args[0]).c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError() & 0x7F);
  CloseHandle(h);
  return 0;
}

TEST_F(FileRightsTest, DescriptorsHoldForEveryProcessOfTheMachine) {
  ASSERT_TRUE(create_with(u"C:\\Work\\open.txt", kEveryoneAll));
  ASSERT_TRUE(create_with(u"C:\\Work\\closed.txt", u"D:P(A;;FA;;;BA)"));
  // The child runs as Alice (machine.ini), not as the administrator that made the files.
  winplat::SetMachineSetting("machine", "User", "Alice");
  int open_code = testkit::run_child("open_as_process", {"C:\\Work\\open.txt", "w", "D:(A;;GA;;;WD)"});
  int closed_code = testkit::run_child("open_as_process", {"C:\\Work\\closed.txt", "r"});
  winplat::SetMachineSetting("machine", "User", "User");
  EXPECT_EQ(open_code, 0);
  EXPECT_EQ(closed_code, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST_F(FileRightsTest, ADamagedStoredDescriptorFallsBackToTheFoldersRules) {
  ASSERT_TRUE(create_with(u"C:\\Work\\cut.txt", kEveryoneAll));
  // Its record: device, inode, birth, attributes, creation time, then the descriptor in hex (48 bytes);
  // cut the descriptor inside its DACL.
  const auto table = root() / "run" / "file_attributes";
  std::ifstream in(table);
  std::string text, line;
  int cut = 0;
  while (std::getline(in, line)) {
    size_t hex = line.rfind(' ');
    if (std::count(line.begin(), line.end(), ' ') == 5 && line.size() - hex - 1 == 96) {
      line.resize(hex + 1 + 60);
      ++cut;
    }
    text += line + "\n";
  }
  in.close();
  ASSERT_EQ(cut, 1);
  std::ofstream(table, std::ios::trunc) << text;
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\cut.txt"),
            u"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)");
  ASSERT_TRUE(act_as("Guest"));
  EXPECT_FALSE(open_with(u"C:\\Work\\cut.txt", GENERIC_READ));
}

TEST_F(FileRightsTest, TheMachineDefaultsReadBack) {
  struct Case {
    const char16_t* path;
    const char16_t* sddl;
  } cases[] = {
      {u"C:\\Windows", u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"},
      {u"C:\\Windows\\System32\\spool\\drivers", u"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)"},
      {u"C:\\Program Files", u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)"},
      {u"C:\\Windows\\Temp", u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;CI;0x1200af;;;BU)(A;OICIIO;FA;;;CO)"},
      {u"C:\\ProgramData",
       u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;CI;DCLC;;;BU)(A;OICIIO;FA;;;CO)"},
      {u"C:\\Work", u"D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)"},
  };
  for (const auto& c : cases) EXPECT_EQ(winplat::FileDescriptorSddl(c.path), c.sddl) << testkit::u8(c.path);
  std::filesystem::create_directories(host(u"C:\\Users\\Alice"));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Users\\Alice"),
            u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + u16(kAliceSid) + u")");
}

TEST_F(FileRightsTest, NewFilesAndFoldersInheritTheFoldersInheritableAces) {
  // Administrators control everything below; users read files, and may add to folders below it.
  ASSERT_TRUE(create_with(u"C:\\Work\\Shared", u"D:P(A;OICI;FA;;;BA)(A;OI;FR;;;BU)(A;CIIO;DCLC;;;BU)", true));
  ASSERT_TRUE(create_with(u"C:\\Work\\Shared\\file.txt", nullptr));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Shared\\file.txt"), u"D:AI(A;ID;FA;;;BA)(A;ID;FR;;;BU)");
  ASSERT_TRUE(create_with(u"C:\\Work\\Shared\\Sub", nullptr, true));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Shared\\Sub"),
            u"D:AI(A;OICIID;FA;;;BA)(A;OIIOID;FR;;;BU)(A;CIID;DCLC;;;BU)");
  // A user may add a file in Sub (not in Shared itself), and reads but cannot change the administrator's.
  ASSERT_TRUE(act_as("Alice"));
  SetLastError(kSentinel);
  EXPECT_FALSE(open_with(u"C:\\Work\\Shared\\mine.txt", GENERIC_WRITE, CREATE_NEW));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_TRUE(open_with(u"C:\\Work\\Shared\\Sub\\mine.txt", GENERIC_WRITE, CREATE_NEW));
  EXPECT_TRUE(open_with(u"C:\\Work\\Shared\\file.txt", GENERIC_READ));
  EXPECT_FALSE(open_with(u"C:\\Work\\Shared\\file.txt", GENERIC_WRITE));
  RevertToSelf();
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Shared\\Sub\\mine.txt"), u"D:AI(A;ID;FA;;;BA)(A;ID;FR;;;BU)");
  // Alice got the write access she asked for when she created it, but the file is not hers to change.
  ASSERT_TRUE(act_as("Alice"));
  EXPECT_FALSE(open_with(u"C:\\Work\\Shared\\Sub\\mine.txt", GENERIC_WRITE));
}

TEST_F(FileRightsTest, CreatorOwnerNamesTheCreatorAndNoPropagateStopsAfterOneLevel) {
  const std::u16string user_sid = u"S-1-5-21-1004336348-1177238915-682003330-1001";  // "User", first in [users]
  ASSERT_TRUE(create_with(u"C:\\Work\\Top", u"D:P(A;OICI;FA;;;BA)(A;CINP;FR;;;BU)(A;OICIIO;FA;;;CO)", true));
  ASSERT_TRUE(create_with(u"C:\\Work\\Top\\Sub", nullptr, true));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Top\\Sub"),
            u"D:AI(A;OICIID;FA;;;BA)(A;ID;FR;;;BU)(A;ID;FA;;;" + user_sid + u")(A;OICIIOID;FA;;;CO)");
  ASSERT_TRUE(create_with(u"C:\\Work\\Top\\Sub\\Deeper", nullptr, true));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Top\\Sub\\Deeper"),
            u"D:AI(A;OICIID;FA;;;BA)(A;ID;FA;;;" + user_sid + u")(A;OICIIOID;FA;;;CO)");
  ASSERT_TRUE(create_with(u"C:\\Work\\Top\\file.txt", nullptr));
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\Work\\Top\\file.txt"),
            u"D:AI(A;ID;FA;;;BA)(A;ID;FA;;;" + user_sid + u")");
}

TEST_F(FileRightsTest, WhatAUserCreatesInProgramDataIsTheirs) {
  ASSERT_TRUE(act_as("Alice"));
  ASSERT_TRUE(open_with(u"C:\\ProgramData\\alice.dat", GENERIC_WRITE, CREATE_NEW));
  EXPECT_TRUE(open_with(u"C:\\ProgramData\\alice.dat", GENERIC_READ | GENERIC_WRITE));
  RevertToSelf();
  EXPECT_EQ(winplat::FileDescriptorSddl(u"C:\\ProgramData\\alice.dat"),
            u"D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;0x1200a9;;;BU)(A;ID;FA;;;" + u16(kAliceSid) + u")");
  ASSERT_TRUE(act_as("Bob"));
  EXPECT_TRUE(open_with(u"C:\\ProgramData\\alice.dat", GENERIC_READ));
  SetLastError(kSentinel);
  EXPECT_FALSE(open_with(u"C:\\ProgramData\\alice.dat", GENERIC_WRITE));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  SetLastError(kSentinel);
  EXPECT_FALSE(DeleteFileW(u"C:\\ProgramData\\alice.dat"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
}

TEST_F(FileRightsTest, ADescriptorThatIsNotValidIsRefused) {
  BYTE junk[20] = {7};  // revision 7
  SECURITY_ATTRIBUTES sa{sizeof sa, junk, FALSE};
  SetLastError(kSentinel);
  EXPECT_EQ(CreateFileW(u"C:\\Work\\bad.txt", GENERIC_WRITE, 0, &sa, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_SECURITY_DESCR});
  SetLastError(kSentinel);
  EXPECT_FALSE(CreateDirectoryW(u"C:\\Work\\bad", &sa));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_SECURITY_DESCR});
  EXPECT_FALSE(exists(u"C:\\Work\\bad.txt"));
  EXPECT_FALSE(exists(u"C:\\Work\\bad"));
}

}  // namespace
