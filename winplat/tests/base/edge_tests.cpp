// The exported edge: every export fails by name with its documented failure value, exceptions become
// codes, and ExitThread inside a callback ends only its thread.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winsock2.h>
#include <strsafe.h>
#include <winspool.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "base/api_edge.h"
#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/spool.h"

namespace edge = winplat::edge;

namespace {

constexpr DWORD kArmed = ERROR_IO_DEVICE;  // no sample call fails with it on its own
constexpr DWORD kSentinel = 0xE5E5;

// How the call reports its failure: the last error beside a failure value, the code as the result, or
// the code as an HRESULT.
enum class Report { kLastError, kReturned, kHresult };

template <class T>
uint64_t raw(T v) {
  if constexpr (std::is_pointer_v<T>) return reinterpret_cast<uintptr_t>(v);
  else return static_cast<uint64_t>(v);
}

class EdgeTest : public testkit::MachineTest {};

TEST_F(EdgeTest, EveryModuleFailsByNameWithItsDocumentedValueThenWorksAgain) {
  testkit::create_test_printer(u"Edge Printer");
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Edge Printer"), &printer, &all));
  HANDLE signalled = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(signalled);
  DWORD value = 7;
  std::vector<BYTE> info(8192);
  WSADATA wsa{};
  int classes = 0;

  struct Row {
    const char* name;
    std::function<uint64_t()> call;
    uint64_t failure;  // for Report::kLastError
    Report report;
  };
  const Row rows[] = {
      // kernel
      {"CreateEventW", [] { return raw(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }, 0, Report::kLastError},
      {"WaitForSingleObject", [&] { return raw(WaitForSingleObject(signalled, 0)); }, WAIT_FAILED,
       Report::kLastError},
      {"TlsAlloc", [] { return raw(TlsAlloc()); }, TLS_OUT_OF_INDEXES, Report::kLastError},
      // files
      {"CreateFileW",
       [] {
         return raw(CreateFileW(u"C:\\Windows\\Temp\\edge.txt", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
       },
       raw(INVALID_HANDLE_VALUE), Report::kLastError},
      {"GetFileAttributesW", [] { return raw(GetFileAttributesW(u"C:\\Windows")); }, INVALID_FILE_ATTRIBUTES,
       Report::kLastError},
      // registry
      {"RegCreateKeyExW",
       [] {
         HKEY key = nullptr;
         LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Edge", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                      &key, nullptr);
         if (key) RegCloseKey(key);
         return raw(rc);
       },
       0, Report::kReturned},
      // spool
      {"SetPrinterDataW",
       [&] { return raw(SetPrinterDataW(printer, const_cast<LPWSTR>(u"Edge"), REG_DWORD, (LPBYTE)&value, 4)); }, 0,
       Report::kReturned},
      {"SetPrinterDataExW",
       [&] {
         return raw(SetPrinterDataExW(printer, u"PrinterDriverData", u"Edge", REG_DWORD, (LPBYTE)&value, 4));
       },
       0, Report::kReturned},
      {"GetPrinterW",
       [&] {
         DWORD needed = 0;
         return raw(GetPrinterW(printer, 2, info.data(), static_cast<DWORD>(info.size()), &needed));
       },
       FALSE, Report::kLastError},
      // pipes
      {"CreateNamedPipeW",
       [] {
         return raw(CreateNamedPipeW(u"\\\\.\\pipe\\edge", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr));
       },
       raw(INVALID_HANDLE_VALUE), Report::kLastError},
      // services
      {"OpenSCManagerW", [] { return raw(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)); }, 0,
       Report::kLastError},
      // window manager
      {"RegisterClassW",
       [&] {
         static const char16_t* names[] = {u"EdgeClass0", u"EdgeClass1"};
         WNDCLASSW wc{};
         wc.lpfnWndProc = DefWindowProcW;
         wc.lpszClassName = names[classes++ % 2];
         return raw(RegisterClassW(&wc));
       },
       0, Report::kLastError},
      // GDI front
      {"CreateCompatibleDC", [] { return raw(CreateCompatibleDC(nullptr)); }, 0, Report::kLastError},
      {"CreateSolidBrush", [] { return raw(CreateSolidBrush(RGB(1, 2, 3))); }, 0, Report::kLastError},
      // sockets
      {"WSAStartup", [&] { return raw(WSAStartup(MAKEWORD(2, 2), &wsa)); }, 0, Report::kReturned},
      {"socket", [] { return raw(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); }, raw(INVALID_SOCKET),
       Report::kLastError},
      // modules
      {"GetModuleHandleW", [] { return raw(GetModuleHandleW(nullptr)); }, 0, Report::kLastError},
      // profiles
      {"WritePrivateProfileStringW",
       [] { return raw(WritePrivateProfileStringW(u"Edge", u"Key", u"v", u"C:\\Windows\\Temp\\edge.ini")); }, FALSE,
       Report::kLastError},
      // core
      {"HeapAlloc", [] { return raw(HeapAlloc(GetProcessHeap(), 0, 16)); }, 0, Report::kLastError},
      {"MultiByteToWideChar",
       [] {
         WCHAR out[8];
         return raw(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 8));
       },
       0, Report::kLastError},
      {"StringCchCopyW",
       [] {
         WCHAR out[8];
         return raw(StringCchCopyW(out, 8, u"abc"));
       },
       0, Report::kHresult},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    winplat::FailNext(r.name, kArmed);
    SetLastError(kSentinel);
    uint64_t failed = r.call();
    switch (r.report) {
      case Report::kLastError:
        EXPECT_EQ(failed, r.failure);
        EXPECT_EQ(GetLastError(), kArmed);
        break;
      case Report::kReturned:
        EXPECT_EQ(failed, kArmed);
        break;
      case Report::kHresult:
        EXPECT_EQ(failed, raw(HRESULT_FROM_WIN32(kArmed)));
        break;
    }
    uint64_t worked = r.call();
    if (r.report == Report::kLastError) EXPECT_NE(worked, r.failure);
    else EXPECT_EQ(worked, 0u) << "the next call succeeds";
  }
  WSACleanup();
  ClosePrinter(printer);
  CloseHandle(signalled);
}

TEST_F(EdgeTest, FunctionsWithoutAFailureTakeTheSwitchAndCarryOn) {
  winplat::FailNext("Sleep", kArmed);
  winplat::FailNext("lstrlenW", kArmed);
  SetLastError(kSentinel);
  Sleep(0);
  EXPECT_EQ(lstrlenW(u"four"), 4);
  EXPECT_EQ(GetLastError(), kSentinel);
  EXPECT_FALSE(winplat::TakeFault("Sleep")) << "taken by the call";
  EXPECT_FALSE(winplat::TakeFault("lstrlenW"));
}

TEST_F(EdgeTest, ExceptionsInsideBecomeTheCallsCodes) {
  struct {
    const char* what;
    std::function<int()> body;
    DWORD expected;
  } const cases[] = {
      {"allocation", []() -> int { throw std::bad_alloc(); }, ERROR_NOT_ENOUGH_MEMORY},
      {"typed failure", []() -> int { throw edge::Failure{ERROR_INVALID_PARAMETER}; }, ERROR_INVALID_PARAMETER},
      {"anything else", []() -> int { throw std::runtime_error("x"); }, ERROR_WRITE_FAULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(kSentinel);
    EXPECT_EQ(edge::call("EdgeTestCall", -1, ERROR_WRITE_FAULT, c.body), -1);
    EXPECT_EQ(GetLastError(), c.expected);
    EXPECT_EQ(edge::status("EdgeTestStatus", ERROR_WRITE_FAULT, [&]() -> LSTATUS { return c.body(); }),
              static_cast<LSTATUS>(c.expected));
  }
  SetLastError(kSentinel);
  EXPECT_EQ(edge::call("EdgeTestCall", 0, []() -> int { throw 1; }), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE)) << "no code of its own given";
  EXPECT_EQ(edge::hresult("EdgeTestHresult", []() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
}

// Callbacks that end their thread from inside an exported call.
LRESULT CALLBACK exit_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) ExitThread(41);
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

DWORD WINAPI exit_in_window_proc(void*) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = exit_window_proc;
  wc.lpszClassName = u"EdgeExitClass";
  if (!RegisterClassW(&wc)) return 1;
  HWND hwnd = CreateWindowExW(0, u"EdgeExitClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 2;
  SendMessageW(hwnd, WM_USER, 0, 0);
  return 3;
}

BOOL CALLBACK exit_once(PINIT_ONCE, PVOID, PVOID*) { ExitThread(42); }

DWORD WINAPI exit_in_init_once(void*) {
  static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  InitOnceExecuteOnce(&once, exit_once, nullptr, nullptr);
  return 3;
}

DWORD WINAPI exit_progress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                           LPVOID) {
  ExitThread(44);
}

DWORD WINAPI exit_in_copy_progress(void*) {
  HANDLE f = CreateFileW(u"C:\\Windows\\Temp\\edge-src.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, "label", 5, &written, nullptr);
  CloseHandle(f);
  CopyFileExW(u"C:\\Windows\\Temp\\edge-src.txt", u"C:\\Windows\\Temp\\edge-dst.txt", exit_progress, nullptr,
              nullptr, 0);
  return 3;
}

DWORD WINAPI exit_in_edge(void*) {
  return edge::call("EdgeTestCall", DWORD{0}, []() -> DWORD { ExitThread(43); });
}

TEST_F(EdgeTest, ExitThreadInsideAnExportedCallEndsOnlyThatThread) {
  struct {
    const char* where;
    LPTHREAD_START_ROUTINE start;
    DWORD code;
  } const cases[] = {
      {"window procedure under SendMessageW", exit_in_window_proc, 41},
      {"InitOnceExecuteOnce callback", exit_in_init_once, 42},
      {"CopyFileExW progress routine", exit_in_copy_progress, 44},
      {"the edge itself", exit_in_edge, 43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    HANDLE thread = CreateThread(nullptr, 0, c.start, nullptr, 0, nullptr);
    ASSERT_TRUE(thread);
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, c.code);
    CloseHandle(thread);
  }
}

TESTKIT_CHILD(edge_fault_from_ini) {
  int failed = 0;
  for (int i = 0; i < 4; ++i) {
    SetLastError(0);
    HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!h && GetLastError() == kArmed) failed |= 1 << i;
    if (h) CloseHandle(h);
  }
  return failed;
}

TEST_F(EdgeTest, MachineIniSwitchFailsAnExportInAnotherProcess) {
  winplat::SetMachineSetting("faults", "CreateEventW", "1117,1,2");
  EXPECT_EQ(testkit::run_child("edge_fault_from_ini"), 0b0110);
}

}  // namespace
