/*
 * Checks the runtime core through its public calls, on a test machine whose settings, registry and
 * accounts the tests can change. The library keeps its own last error in a cell per thread, apart
 * from the system's, so some tests set both values and look for cross-talk. The heap tests count
 * allocations with a watch, and the text tests check what is cut off at the buffer's end. The
 * public event test starts this same program again as a child under another account, which reports
 * through its exit code.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/process_control.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "optionui/runtime/ou_core.h"
#include "testkit/allocations.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"

namespace {

class RuntimeCore : public testkit::MachineTest {};

std::u16string Text(const WCHAR* s) { return std::u16string(s); }

TEST_F(RuntimeCore, LastErrorIsPerThreadAndLeavesTheSystemErrorAlone) {
  SetLastError(1234);
  CouSetLastError(OU_ERR_WRITE);
  EXPECT_EQ(GetLastError(), 1234u);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);
  // Asked a second time because reading the library's error must spare the system value too, not
  // just writing it.
  EXPECT_EQ(GetLastError(), 1234u);

  // fresh starts at 1, so the 0 expected below can only come from the call in the new thread.
  DWORD fresh = 1, other = 0, systemAfter = 0;
  std::thread([&] {
    SetLastError(77);
    fresh = RtouGetLastError();  // a thread that never called the library
    CouSetLastError(OU_ERR_READ);
    other = RtouGetLastError();
    systemAfter = GetLastError();
    // The cell belongs to the calling thread, so the thread has to free it itself before it ends.
    CouFreeTlsThread();
  }).join();
  EXPECT_EQ(fresh, 0u);
  EXPECT_EQ(other, OU_ERR_READ);
  EXPECT_EQ(systemAfter, 77u);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);  // untouched by the other thread
}

TEST_F(RuntimeCore, ErrorCellIsCreatedOnDemandAndFreedPerThread) {
  POU_TLS_STRUCT cell = CouGetTlsStruct();
  ASSERT_NE(cell, nullptr);
  CouSetLastError(OU_ERR_UNKNOWN);
  // The cell is the very storage CouSetLastError writes to. After the free below the pointer is
  // stale, so the later check asks RtouGetLastError instead.
  EXPECT_EQ(cell->lastError, OU_ERR_UNKNOWN);
  CouFreeTlsThread();
  EXPECT_EQ(RtouGetLastError(), 0u);  // a new, zeroed cell
  EXPECT_TRUE(CouInitLibrary());
  EXPECT_EQ(RtouGetCoreVersion(), 0x8100u);
}

TEST_F(RuntimeCore, HeapBlockLivesUntilItsLastReference) {
  POU_REFCOUNT_ALLOC heap = CouRefCountHeapInit();
  ASSERT_NE(heap, nullptr);
  // Started after the heap exists, so the counts below cover the block and its entry but not the
  // heap's own memory.
  testkit::AllocationWatch watch;
  LPVOID block = CouRefCountHeapAlloc(heap, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(watch.process_heap().blocks, 2);  // the block and its entry
  // Allocation gives count 1 and the two AddRef calls raise it to 3. Two frees bring it back to 1
  // with both allocations still there, and the third reaches 0.
  EXPECT_TRUE(CouRefCountHeapAddRef(heap, block));
  EXPECT_TRUE(CouRefCountHeapAddRef(heap, block));
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));
  EXPECT_EQ(watch.process_heap().blocks, 2);
  EXPECT_TRUE(CouRefCountHeapFree(heap, block));  // the third free releases it
  EXPECT_EQ(watch.process_heap().blocks, 0);
  // Once released, the address is unknown to the heap, so both calls report FALSE rather than
  // starting a new count.
  EXPECT_FALSE(CouRefCountHeapFree(heap, block));
  EXPECT_FALSE(CouRefCountHeapAddRef(heap, block));
  EXPECT_TRUE(CouRefCountHeapDestroy(heap));
}

TEST_F(RuntimeCore, HeapLookupIsPerHeapAndNullIsAccepted) {
  POU_REFCOUNT_ALLOC a = CouRefCountHeapInit();
  POU_REFCOUNT_ALLOC b = CouRefCountHeapInit();
  ASSERT_TRUE(a && b);
  LPVOID block = CouRefCountHeapAlloc(a, 8);
  ASSERT_NE(block, nullptr);
  // A block is known only to the heap that allocated it; the other heap refuses it and leaves its
  // count alone.
  EXPECT_FALSE(CouRefCountHeapAddRef(b, block));
  EXPECT_FALSE(CouRefCountHeapFree(b, block));
  // A null heap or null block makes AddRef and Free succeed without effect, while Alloc on a null
  // heap returns null.
  EXPECT_TRUE(CouRefCountHeapAddRef(a, nullptr));
  EXPECT_TRUE(CouRefCountHeapFree(a, nullptr));
  EXPECT_TRUE(CouRefCountHeapAddRef(nullptr, block));
  EXPECT_TRUE(CouRefCountHeapFree(nullptr, block));
  EXPECT_EQ(CouRefCountHeapAlloc(nullptr, 8), nullptr);
  EXPECT_TRUE(CouRefCountHeapFree(a, block));  // still count 1: the calls above changed nothing
  EXPECT_FALSE(CouRefCountHeapFree(a, block));
  EXPECT_TRUE(CouRefCountHeapDestroy(a));
  EXPECT_TRUE(CouRefCountHeapDestroy(b));
}

TEST_F(RuntimeCore, HeapDestroyFreesEveryBlockWhateverItsCount) {
  // Started before the heap is created, so Unchanged also covers the heap's own memory.
  testkit::AllocationWatch watch;
  POU_REFCOUNT_ALLOC heap = CouRefCountHeapInit();
  ASSERT_NE(heap, nullptr);
  for (int i = 0; i < 5; ++i) {
    LPVOID block = CouRefCountHeapAlloc(heap, 64 + i);
    ASSERT_NE(block, nullptr);
    // Block i gets i extra references, so the counts run from 1 to 5 when the heap is destroyed.
    for (int r = 0; r < i; ++r) CouRefCountHeapAddRef(heap, block);
  }
  EXPECT_TRUE(CouRefCountHeapDestroy(heap));
  EXPECT_TRUE(watch.Unchanged());
}

// The row with OU_KEY_STR_END and a null text ends the table. The zero row separates the two
// converters: flags 0 give an empty text, enum value 0 gives "zero".
const OU_KEY_STR kRows[] = {
    {0, u"zero"}, {1, u"one"}, {2, u"two"}, {4, u"four"}, {OU_KEY_STR_END, nullptr},
};

TEST_F(RuntimeCore, FlagTextsJoinTheMatchingRows) {
  // Flags 5 are 1 | 4 and so join two rows, while 8 matches none. With 6 places, "one | four" is
  // cut to the five characters "one |" plus the terminator; with 1 place only the terminator fits.
  struct Case {
    DWORD flags;
    DWORD chars;
    const char16_t* expected;
  } cases[] = {
      {5, 64, u"one | four"}, {7, 64, u"one | two | four"}, {2, 64, u"two"},
      {0, 64, u""},           {8, 64, u""},                 {5, 6, u"one |"},
      {5, 1, u""},
  };
  for (const Case& c : cases) {
    // One place more than the largest chars value, so buffer[c.chars] is a valid guard cell even
    // for 64.
    WCHAR buffer[65];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    CouFlagsValueToString(kRows, c.flags, buffer, c.chars);
    EXPECT_EQ(Text(buffer), c.expected) << "flags " << c.flags << ", " << c.chars << " chars";
    EXPECT_EQ(buffer[c.chars], u'#') << "wrote past the buffer";
  }
}

TEST_F(RuntimeCore, EnumTextIsTheRowOrUnknown) {
  struct Case {
    DWORD value;
    const char16_t* expected;
  } cases[] = {{0, u"zero"}, {2, u"two"}, {4, u"four"}, {3, u"<unknown>"}, {OU_KEY_STR_END, u"<unknown>"}};
  // The end marker's own value must come out as unknown, because its row has no text to copy.
  for (const Case& c : cases) {
    WCHAR buffer[32] = {};
    CouEnumValueToString(kRows, c.value, buffer, 32);
    EXPECT_EQ(Text(buffer), c.expected) << c.value;
  }
  // Four places hold three characters and the terminator, so "four" becomes "fou".
  WCHAR small[4];
  CouEnumValueToString(kRows, 4, small, 4);
  EXPECT_EQ(Text(small), u"fou");
}

TEST_F(RuntimeCore, OsCodeFollowsTheVersionAndProductType) {
  // Product type 1 gives the lower code of a pair and another type the higher one, as 6.1 does
  // with 60 and 70. Versions 10.0 and 6.3 share 100 and 110, 5.1 and 5.2 share 20 for type 1, 5.0
  // is 10 for either type, and 4.0 yields 0.
  struct Case {
    const char* major;
    const char* minor;
    const char* productType;
    DWORD code;
  } cases[] = {
      {"10", "0", "1", 100}, {"10", "0", "3", 110}, {"6", "3", "1", 100}, {"6", "3", "3", 110},
      {"6", "2", "1", 80},   {"6", "2", "3", 90},   {"6", "1", "1", 60},  {"6", "1", "3", 70},
      {"6", "0", "1", 40},   {"6", "0", "2", 50},   {"5", "2", "1", 20},  {"5", "2", "3", 30},
      {"5", "1", "1", 20},   {"5", "0", "1", 10},   {"5", "0", "3", 10},  {"4", "0", "1", 0},
  };
  // The settings change between rows within one process, so the code must follow the current
  // values and not a result kept from the first call.
  for (const Case& c : cases) {
    winplat::SetMachineSetting("os", "MajorVersion", c.major);
    winplat::SetMachineSetting("os", "MinorVersion", c.minor);
    winplat::SetMachineSetting("os", "ProductType", c.productType);
    EXPECT_EQ(CouGetOsVersion(), c.code) << c.major << "." << c.minor << " type " << c.productType;
  }
}

TEST_F(RuntimeCore, ModuleNameAndFolderOfTheLibraryFile) {
  WCHAR name[64] = {}, dir[MAX_PATH] = {};
  ASSERT_TRUE(CouGetModuleName(name, 64));
  EXPECT_EQ(Text(name), u"ZPSOUSUP64A");
  ASSERT_TRUE(CouGetModuleDir(dir, MAX_PATH));
  std::u16string folder = Text(dir);
  // Three characters are the shortest drive root, such as C:\, and the check keeps the index below
  // in range. The folder ends in a backslash, so a file name can be appended directly.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder[1], u':');
  EXPECT_EQ(folder.back(), u'\\');
  EXPECT_FALSE(CouGetModuleName(name, 11));  // 11 characters need 12 places
  EXPECT_TRUE(CouGetModuleName(name, 12));
}

TEST_F(RuntimeCore, AnsiAndWideCopiesUseTheAnsiCodePage) {
  // In the last row four bytes become two wide characters. The final byte 0x65 is also the ASCII
  // letter e, so a conversion byte by byte would give a wrong text.
  struct Case {
    const char* ansi;
    const char16_t* wide;
  } cases[] = {{"abc", u"abc"}, {"", u""}, {"\x82\xa0\x83\x65", u"\u3042\u30c6"}};
  for (const Case& c : cases) {
    LPWSTR w = CouA2W(c.ansi);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(w), c.wide);
    // The copies are owned by the caller and are released with std::free, in both directions.
    std::free(w);
    LPSTR a = CouW2A(c.wide);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, c.ansi);
    std::free(a);
  }
  // Null input gives an allocated empty string, not null, so callers can read and free the result
  // as usual.
  LPWSTR empty = CouA2W(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  std::free(empty);
  LPSTR emptyA = CouW2A(nullptr);
  ASSERT_NE(emptyA, nullptr);
  EXPECT_EQ(emptyA[0], 0);
  std::free(emptyA);
}

TEST_F(RuntimeCore, RegistryDwordReadsFourBytesAndWritesOnlyExistingKeys) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\OuTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Four binary bytes are accepted as a DWORD in little-endian order, so 1, 2, 3, 4 reads as
  // 0x04030201. Eight bytes do not fit and are refused.
  BYTE four[4] = {1, 2, 3, 4}, eight[8] = {};
  RegSetValueExW(key, u"Binary4", 0, REG_BINARY, four, 4);
  RegSetValueExW(key, u"Binary8", 0, REG_BINARY, eight, 8);
  RegCloseKey(key);

  EXPECT_TRUE(CouSetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTest", u"Count", 42));
  DWORD value = 0, type = 0, size = sizeof(value);
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Software\\OuTest", u"Count", RRF_RT_ANY, &type, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // Cleared so that the 42 must come from the library's read and not from the system call above.
  value = 0;
  EXPECT_TRUE(CouGetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTest", u"Count", &value));
  EXPECT_EQ(value, 42u);
  EXPECT_TRUE(CouGetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTest", u"Binary4", &value));
  EXPECT_EQ(value, 0x04030201u);
  EXPECT_FALSE(CouGetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTest", u"Binary8", &value));
  EXPECT_FALSE(CouGetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTest", u"Missing", &value));

  EXPECT_FALSE(CouSetReigistryValue(HKEY_CURRENT_USER, u"Software\\OuTestMissing", u"Count", 1));
  // The failed write must not have created the key as a side effect, which opening it proves.
  HKEY probe = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\OuTestMissing", 0, KEY_READ, &probe),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(RuntimeCore, LocalComputerNames) {
  WCHAR own[64] = {};
  DWORD size = 64;
  ASSERT_TRUE(GetComputerNameW(own, &size));
  // A lower-case copy of the machine's name shows that the comparison ignores case.
  std::u16string lower(own);
  for (auto& ch : lower)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  EXPECT_TRUE(CouIsLocalComputer(nullptr));
  EXPECT_TRUE(CouIsLocalComputer(u""));
  EXPECT_TRUE(CouIsLocalComputer(own));
  EXPECT_TRUE(CouIsLocalComputer(lower.c_str()));
  // A single dot is not taken as the local machine, although pipe paths use it that way.
  EXPECT_FALSE(CouIsLocalComputer(u"."));
  EXPECT_FALSE(CouIsLocalComputer(u"OTHER-PC"));
}

}  // namespace

// Another account in another session with the public event (args: "set" or "reset"): exit code 0 when
// it opened the event, changed its state and saw the change in a wait.
TESTKIT_CHILD(public_event_user) {
  // Asks just for the rights to wait and to change the state. Exit code 1 means the open failed, 2
  // that the change failed, 3 that the wait saw the wrong state.
  HANDLE event = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, u"Global\\OuTestPublicEvent");
  if (!event) return 1;
  bool set = !args.empty() && args[0] == "set";
  DWORD seen = set ? WAIT_OBJECT_0 : DWORD{WAIT_TIMEOUT};
  int code = 0;
  if (!(set ? SetEvent(event) : ResetEvent(event)))
    code = 2;
  else if (WaitForSingleObject(event, 0) != seen)
    code = 3;
  CloseHandle(event);
  return code;
}

namespace {

TEST_F(RuntimeCore, PublicEventOpensForWaitAndSignal) {
  // Manual reset, so the child's own wait does not consume the signal and the parent still sees it
  // afterwards. The Global prefix makes the name visible from the other session.
  HANDLE event = CouCreatePublicAccessibleEvent(TRUE, FALSE, u"Global\\OuTestPublicEvent");
  ASSERT_NE(event, nullptr);
  // The running test binary is installed as a program of the machine, so it can be started by a
  // Windows path as its own child.
  std::u16string self = testkit::install_program(std::filesystem::read_symlink("/proc/self/exe").string(), u"C:\\Tests",
                                                 u"runtime_tests.exe");
  ASSERT_FALSE(self.empty());
  HANDLE token = winplat::CreateSessionToken("Guest", 2);
  ASSERT_NE(token, nullptr);
  testkit::StartOptions options;
  options.token = token;
  // The order matters: the event starts unsignalled, so "set" makes a real change, and "reset"
  // then has a signal to take away.
  for (const char* step : {"set", "reset"}) {
    testkit::Process other = testkit::start_process(
        u"\"" + self + u"\" --testkit-child=public_event_user " + std::u16string(step, step + std::strlen(step)),
        options);
    ASSERT_TRUE(other) << GetLastError();
    EXPECT_EQ(other.finish(60000), 0u) << step;
    EXPECT_EQ(WaitForSingleObject(event, 0), std::strcmp(step, "set") == 0 ? WAIT_OBJECT_0 : DWORD{WAIT_TIMEOUT})
        << step;
  }
  CloseHandle(token);
  CloseHandle(event);
  // Created signalled and with auto reset: the first wait takes the signal and the second times
  // out.
  HANDLE unnamed = CouCreatePublicAccessibleEvent(FALSE, TRUE, nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_EQ(WaitForSingleObject(unnamed, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(unnamed, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // auto reset
  CloseHandle(unnamed);
}

TEST_F(RuntimeCore, LogHooksDoNothing) {
  // Two different values are planted, so a hook that touched either error store would show. The
  // failed assertion must also return instead of ending the process.
  SetLastError(5);
  CouSetLastError(OU_ERR_IO);
  CouOutputLog(u"%s %d", u"x", 1);
  CouOutputLogError(u"%s", u"y");
  CouOutputWinLog(u"z");
  CouAssert(FALSE, u"1 == 2", u"file.cpp", 10);
  EXPECT_EQ(GetLastError(), 5u);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_IO);
}

}  // namespace
