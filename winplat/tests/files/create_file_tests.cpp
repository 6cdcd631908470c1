// CreateFileW: creation dispositions with their last-error values, name checks, folders and the case
// of existing names.
#include "files/device_openers.h"
#include "files_fixture.h"

// Checks CreateFileW through the fixture's open helper: which dispositions create, open or empty a
// file, which names and places are refused, and how folders, letter case and deletion on close
// behave. The tests compare the returned handle with the last error and then look at the folder or
// the contents, so a refused call that still changed something is noticed. The last test registers
// an opener for a device prefix and records what it is given, which shows that device names take a
// different path from file names.
class CreateFileTest : public FilesTest {};

TEST_F(CreateFileTest, DispositionsCreateOpenAndTruncateAsDocumented) {
  // Every disposition appears twice, without and with an existing file. A last error of
  // ERROR_ALREADY_EXISTS accompanies success for CREATE_ALWAYS and OPEN_ALWAYS, and is how a
  // caller learns that the file was there before.
  struct Case {
    bool existed;
    DWORD disposition;
    bool opens;
    DWORD error;       // last error after the call (success included)
    const char* after;  // contents afterwards; nullptr = no file
  } cases[] = {
      {false, CREATE_NEW, true, ERROR_SUCCESS, ""},
      {true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
  };
  const char16_t* path = u"C:\\Work\\d.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "existed " << c.existed << " disposition " << c.disposition);
    // Clears away what the previous row left, so that "existed" is decided by the seed alone.
    std::filesystem::remove(host(path));
    if (c.existed) seed(path, "old");
    // A successful open must set the last error to ERROR_SUCCESS itself. With this value planted,
    // leaving it untouched would fail the row.
    SetLastError(0xDEAD);
    HANDLE h = open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    // Read before the handle is closed and the contents are checked, since those calls may change
    // the last error.
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.after) {
      EXPECT_EQ(contents(path), c.after);
    } else {
      EXPECT_FALSE(exists(path));
    }
  }
}

TEST_F(CreateFileTest, BadNamesAndPlacesFailWithTheirErrors) {
  // Most rows use CREATE_ALWAYS, which would create the file if the name got through. Dispositions
  // 0 and 6 lie just outside the valid range of 1 to 5. The literal with \x01 is split in two
  // because the "b" after it would otherwise be read as another hex digit.
  struct Case {
    const char16_t* path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {u"C:\\Work\\a<b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a>b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a|b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a\"b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a?b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a*b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a:b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\Work\\a\x01" u"b.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\W|rk\\ok.txt", CREATE_ALWAYS, ERROR_INVALID_NAME},
      {u"C:\\NoSuchFolder\\x.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"C:\\NoSuchFolder\\x.txt", CREATE_NEW, ERROR_PATH_NOT_FOUND},
      {u"C:\\Work\\missing.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {u"D:\\x.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\x.txt", OPEN_EXISTING, ERROR_BAD_NETPATH},
      {u"", OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {u"\\\\.\\NoSuchDevice", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {u"C:\\Work\\x.txt", 0, ERROR_INVALID_PARAMETER},
      {u"C:\\Work\\x.txt", 6, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.path));
    EXPECT_EQ(open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // None of the refused names may have left a file behind, not even under a shortened name.
  EXPECT_EQ(testkit::list_folder(u"C:\\Work"), std::vector<std::string>{});
}

TEST_F(CreateFileTest, TruncateExistingNeedsWriteAccess) {
  seed(u"C:\\Work\\t.txt", "keep");
  // The file exists and could be read, so only the missing write access is at fault. It counts as
  // a wrong combination of arguments, not as denied access.
  EXPECT_EQ(open(u"C:\\Work\\t.txt", GENERIC_READ, 0, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(contents(u"C:\\Work\\t.txt"), "keep");
}

TEST_F(CreateFileTest, FoldersOpenOnlyWithBackupSemantics) {
  EXPECT_EQ(open(u"C:\\Work", GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  Closer dir{open(u"C:\\Work", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS)};
  ASSERT_NE(dir.h, INVALID_HANDLE_VALUE);
  char buf[4];
  // Starts at 1 so that the 0 checked below proves that the failing read resets the count.
  DWORD got = 1;
  EXPECT_FALSE(ReadFile(dir.h, buf, sizeof buf, &got, nullptr));
  EXPECT_EQ(got, 0u);
  // The open folder shares only reading: it cannot be removed meanwhile.
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\Work"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
}

TEST_F(CreateFileTest, ExistingNamesMatchWithoutCaseAndKeepTheirCase) {
  seed(u"C:\\Work\\MixedCase.Txt", "first");
  Closer h{open(u"c:\\WORK\\mixedcase.TXT", GENERIC_WRITE, 0, CREATE_ALWAYS)};
  ASSERT_NE(h.h, INVALID_HANDLE_VALUE);
  // This error shows that the differently spelled path reached the existing file, which
  // CREATE_ALWAYS then emptied. The listing below must keep the spelling the file was first given.
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(h.h, "second", 6, &put, nullptr));
  EXPECT_EQ(testkit::list_folder(u"C:\\Work"), std::vector<std::string>{"MixedCase.Txt"});
  EXPECT_EQ(contents(u"C:\\Work\\MixedCase.Txt"), "second");
}

TEST_F(CreateFileTest, DeleteOnCloseRemovesTheFileAndRequiresShareDelete) {
  const char16_t* path = u"C:\\Work\\scratch.tmp";
  HANDLE h = open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The delete-on-close flag governs the handle and is not reported as an attribute. ARCHIVE is
  // added to the TEMPORARY that was asked for.
  EXPECT_EQ(GetFileAttributesW(path), DWORD{FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE});
  // The first handle holds write access and the right to delete, and a later open must share both.
  // This one shares only reading; the next shares everything and succeeds.
  EXPECT_EQ(open(path, GENERIC_READ, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  Closer second{open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)};
  EXPECT_NE(second.h, INVALID_HANDLE_VALUE);
  // The second handle is still open at this point, yet the name must be gone as soon as the handle
  // with the flag is closed.
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_FALSE(exists(path));
}

namespace {
std::u16string g_device_name;
DWORD g_device_access = 0;
// Stands in for a device: it records the name and access it receives and returns a recognisable
// value. That value is not a real handle, so the test only compares it and never closes it.
HANDLE probe_opener(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  g_device_name = name;
  g_device_access = access;
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(uintptr_t{0x4242});
}
}  // namespace

TEST_F(CreateFileTest, DeviceNamesGoToTheOpenerOfTheirPrefix) {
  // A static local registers the opener once per process, so running the test again does not
  // register the prefix a second time.
  static const bool registered = winplat::files::register_device_opener(u"\\\\.\\OrbellProbe\\", &probe_opener);
  ASSERT_TRUE(registered);
  // The prefix matches although its case differs from the registered one. The opener then receives
  // the full name as the caller wrote it, with the prefix still in front and nothing converted.
  EXPECT_EQ(open(u"\\\\.\\orbellprobe\\unit7", GENERIC_WRITE), reinterpret_cast<HANDLE>(uintptr_t{0x4242}));
  EXPECT_EQ(testkit::u8(g_device_name), "\\\\.\\orbellprobe\\unit7");
  EXPECT_EQ(g_device_access, DWORD{GENERIC_WRITE});
  // This name does not begin with the registered prefix, so it must not reach the probe and is
  // reported as a missing file.
  EXPECT_EQ(open(u"\\\\.\\OrbellOther", GENERIC_READ), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}
