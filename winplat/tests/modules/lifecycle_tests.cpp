// DllMain and reference counts: attach and detach order, refusals, libraries a library needs, threads,
// process exit, and the image file held while it is loaded.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "modules_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

using Lines = std::vector<std::string>;

// Loads small test libraries and compares the log their DllMain calls write with the exact lines
// expected, so both the order and the absence of calls are checked. Reference counts, refused
// loads, needed libraries and threads are tested within this process. Process exit can only be
// seen from outside, so those tests run a child to its end and read the log afterwards. The last
// test checks who may write to or delete a loaded file.
TEST_F(ModulesTest, ReferenceCountsDecideWhenDllMainDetaches) {
  auto path = install("modtest_a.dll", u"C:\\Windows\\System32");
  HMODULE h = LoadLibraryW(u"modtest_a.dll");
  ASSERT_NE(h, nullptr);
  // Loading by full path finds the module already loaded by name, so the count rises to 2 with no
  // second attach.
  EXPECT_EQ(LoadLibraryW(path.c_str()), h);
  EXPECT_EQ(winplat::ModuleReferenceCount(h), 2);
  EXPECT_EQ(dllmain_log(), (Lines{"a process_attach"}));
  auto self = proc<HMODULE (*)()>(h, "ModA_Self");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), h);  // DllMain's HINSTANCE is the module handle
  // Takes the count from 2 to 1, so the log must not change. The next release reaches 0 and brings
  // the detach.
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(dllmain_log(), (Lines{"a process_attach"}));
  EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), h);
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(dllmain_log(), (Lines{"a process_attach", "a process_detach"}));
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  // Loaded again, it is attached again.
  h = LoadLibraryW(u"modtest_a.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  // Two complete rounds of attach and detach make four lines.
  EXPECT_EQ(dllmain_log().size(), 4u);
}

TEST_F(ModulesTest, ADllMainThatRefusesFailsTheLoadWithoutDetach) {
  install("modtest_refuse.dll", u"C:\\Windows\\System32");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"modtest_refuse.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DLL_INIT_FAILED});
  EXPECT_EQ(dllmain_log(), (Lines{"refuse process_attach"}));
  EXPECT_EQ(GetModuleHandleW(u"modtest_refuse.dll"), nullptr);
  // DONT_RESOLVE_DLL_REFERENCES maps it without running DllMain.
  HMODULE h = LoadLibraryExW(u"modtest_refuse.dll", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
  // The one line is from the refused load above, so neither the mapping nor its release called
  // DllMain.
  EXPECT_EQ(dllmain_log(), (Lines{"refuse process_attach"}));
}

TEST_F(ModulesTest, LibrariesALibraryNeedsAttachFirstAndDetachLast) {
  install("modtest_user.dll", u"C:\\Windows\\System32");
  HMODULE user = LoadLibraryW(u"modtest_user.dll");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(dllmain_log(), (Lines{"needed process_attach", "user process_attach"}));
  HMODULE needed = GetModuleHandleW(u"modtest_needed");
  ASSERT_NE(needed, nullptr);
  EXPECT_NE(needed, user);
  auto value = proc<int (*)()>(user, "User_Value");
  ASSERT_NE(value, nullptr);
  // The 42 is 40 from the needed library plus 2 added by the user library, so the call across the
  // two works.
  EXPECT_EQ(value(), 42);
  // The needed library answers for its own exports only.
  EXPECT_EQ(GetProcAddress(user, "Needed_Value"), nullptr);
  EXPECT_NE(GetProcAddress(needed, "Needed_Value"), nullptr);
  // This also drops the last reference to the needed library, which must outlive the detach of the
  // library that uses it.
  EXPECT_TRUE(FreeLibrary(user));
  EXPECT_EQ(dllmain_log(),
            (Lines{"needed process_attach", "user process_attach", "user process_detach", "needed process_detach"}));
  EXPECT_EQ(GetModuleHandleW(u"modtest_needed.dll"), nullptr);
}

TEST_F(ModulesTest, DataFileLoadsRunNoCode) {
  install("modtest_a.dll", u"C:\\Windows\\System32");
  for (DWORD flags : {LOAD_LIBRARY_AS_DATAFILE, LOAD_LIBRARY_AS_IMAGE_RESOURCE}) {
    HMODULE h = LoadLibraryExW(u"modtest_a.dll", nullptr, flags);
    ASSERT_NE(h, nullptr);
    // The kind of load is marked in the low bits of the handle, and these macros test those bits.
    EXPECT_TRUE(LDR_IS_RESOURCE(h));
    EXPECT_EQ(LDR_IS_DATAFILE(h), flags == LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(GetProcAddress(h, "ModA_Answer"), nullptr);
    // A data load does not enter the library in the list of loaded modules, so looking it up by
    // name fails.
    EXPECT_EQ(GetModuleHandleW(u"modtest_a.dll"), nullptr);
    WCHAR text[16];
    EXPECT_EQ(LoadStringW(h, 17, text, 16), 7);  // resources are there
    EXPECT_TRUE(FreeLibrary(h));
  }
  EXPECT_TRUE(dllmain_log().empty());
}

namespace {

DWORD WINAPI quiet_thread(LPVOID) { return 0; }

// Waits for the thread to end before returning, so that callers can compare the log at once. It
// returns void because the fatal assertion needs that.
void run_thread() {
  HANDLE t = CreateThread(nullptr, 0, &quiet_thread, nullptr, 0, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  CloseHandle(t);
}

}  // namespace

TEST_F(ModulesTest, ThreadsStartedThroughWinplatNotifyLoadedLibraries) {
  install("modtest_a.dll", u"C:\\Windows\\System32");
  HMODULE h = LoadLibraryW(u"modtest_a.dll");
  ASSERT_NE(h, nullptr);
  run_thread();
  EXPECT_EQ(dllmain_log(), (Lines{"a process_attach", "a thread_attach", "a thread_detach"}));
  auto stop = proc<BOOL (*)()>(h, "ModA_StopThreadCalls");
  ASSERT_NE(stop, nullptr);
  EXPECT_TRUE(stop());
  run_thread();
  // Still the three lines from before: the second thread added none once thread calls were turned
  // off.
  EXPECT_EQ(dllmain_log().size(), 3u);
  EXPECT_TRUE(FreeLibrary(h));
}

// Leaves the library loaded on purpose, so that only the end of the process can detach it. The
// exit code is 0, or the load error.
TESTKIT_CHILD(load_and_exit) {
  return LoadLibraryW(u"modtest_a.dll") ? 0 : static_cast<int>(GetLastError());
}

TEST_F(ModulesTest, ProcessExitDetachesWhatIsStillLoaded) {
  install("modtest_a.dll", u"C:\\Windows\\System32");
  EXPECT_EQ(testkit::run_child("load_and_exit"), 0);
  // The detach line has "static" because lpReserved is non-NULL when the process is ending,
  // whereas FreeLibrary passes NULL.
  EXPECT_EQ(dllmain_log(), (Lines{"a process_attach", "a process_detach static"}));
}

TEST_F(ModulesTest, AProgramsLinkedLibrariesAttachBeforeMainAndDetachAtExit) {
  std::string program = build_file("modtest_app.exe");
  // posix_spawn needs a writable argument list that ends in a null pointer. The environment is
  // passed on because the log's location comes from it.
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  // The last log line is written while the program exits, so the log may be read only after this
  // wait.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(dllmain_log(), (Lines{"needed process_attach static", "app process_attach", "needed process_detach static"}));
}

// Tries the open from another process and hands the error back as the exit code. It shares reading
// and writing, so it adds no restriction of its own on those.
TESTKIT_CHILD(open_for_writing) {
  HANDLE f = CreateFileW(testkit::u16(args.at(0)).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  CloseHandle(f);
  return 0;
}

TEST_F(ModulesTest, ALoadedImageCannotBeOverwrittenOrDeleted) {
  auto path = install("modtest_a.dll", u"C:\\Windows\\System32");
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr);
  // Shares everything, so a sharing violation must come from the loaded image and not from this
  // call's own mode.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  SetLastError(0);
  EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  EXPECT_FALSE(DeleteFileW(path.c_str()));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  EXPECT_EQ(testkit::run_child("open_for_writing", {testkit::u8(path)}), ERROR_SHARING_VIOLATION);
  HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE);  // reading stays possible
  CloseHandle(reader);
  EXPECT_TRUE(FreeLibrary(h));
  // The same child now succeeds, which ties the earlier refusal to the loaded library.
  // OPEN_EXISTING leaves the file's content alone.
  EXPECT_EQ(testkit::run_child("open_for_writing", {testkit::u8(path)}), 0);
  EXPECT_TRUE(DeleteFileW(path.c_str()));
}
