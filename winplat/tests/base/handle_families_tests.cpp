// Handle values of every family are apart: a value of one family is refused by every other family's
// closer and leaves the object behind it alone; values do not meet however many are given out; window
// handles of two processes never name the same window.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <winspool.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/child.h"
#include "testkit/machine_test.h"

namespace {

struct Family {
  const char* name;
  uintptr_t (*make)();
  bool (*close)(uintptr_t);  // true when the closer accepted the value
  bool (*alive)(uintptr_t);
};

template <class T>
T as(uintptr_t v) {
  return reinterpret_cast<T>(v);
}

LRESULT CALLBACK plain_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

constexpr char16_t kClass[] = u"Orbell.HandleFamilies";

void register_class() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &plain_proc;
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);
}

HWND make_window() { return CreateWindowExW(0, kClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr); }

const Family kFamilies[] = {
    {"kernel", [] { return reinterpret_cast<uintptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr)); },
     [](uintptr_t v) { return CloseHandle(as<HANDLE>(v)) != FALSE; },
     [](uintptr_t v) {
       DWORD flags = 0;
       return GetHandleInformation(as<HANDLE>(v), &flags) != FALSE;
     }},
    {"gdi object", [] { return reinterpret_cast<uintptr_t>(CreateSolidBrush(RGB(1, 2, 3))); },
     [](uintptr_t v) { return DeleteObject(as<HGDIOBJ>(v)) != FALSE; },
     [](uintptr_t v) { return GetObjectType(as<HGDIOBJ>(v)) == OBJ_BRUSH; }},
    {"device context", [] { return reinterpret_cast<uintptr_t>(CreateCompatibleDC(nullptr)); },
     [](uintptr_t v) { return DeleteDC(as<HDC>(v)) != FALSE; },
     [](uintptr_t v) { return GetObjectType(as<HGDIOBJ>(v)) == OBJ_MEMDC; }},
    {"registry key",
     [] {
       HKEY key = nullptr;
       RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbell.Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr);
       return reinterpret_cast<uintptr_t>(key);
     },
     [](uintptr_t v) { return RegCloseKey(as<HKEY>(v)) == ERROR_SUCCESS; },
     [](uintptr_t v) {
       return RegQueryInfoKeyW(as<HKEY>(v), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr) == ERROR_SUCCESS;
     }},
    {"window", [] { return reinterpret_cast<uintptr_t>(make_window()); },
     [](uintptr_t v) { return DestroyWindow(as<HWND>(v)) != FALSE; },
     [](uintptr_t v) { return IsWindow(as<HWND>(v)) != FALSE; }},
    {"socket", [] { return static_cast<uintptr_t>(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)); },
     [](uintptr_t v) { return closesocket(static_cast<SOCKET>(v)) == 0; },
     [](uintptr_t v) {
       int type = 0;
       int size = sizeof type;
       return getsockopt(static_cast<SOCKET>(v), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0;
     }},
    {"printer",
     [] {
       HANDLE h = nullptr;
       OpenPrinterW(nullptr, &h, nullptr);
       return reinterpret_cast<uintptr_t>(h);
     },
     [](uintptr_t v) { return ClosePrinter(as<HANDLE>(v)) != FALSE; },
     [](uintptr_t v) {
       DWORD type = 0, needed = 0;
       return GetPrinterDataW(as<HANDLE>(v), const_cast<LPWSTR>(u"MajorVersion"), &type, nullptr, 0, &needed) !=
              ERROR_INVALID_HANDLE;
     }},
    {"service manager",
     [] { return reinterpret_cast<uintptr_t>(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)); },
     [](uintptr_t v) { return CloseServiceHandle(as<SC_HANDLE>(v)) != FALSE; },
     [](uintptr_t v) {
       DWORD needed = 0, count = 0;
       BOOL ok = EnumServicesStatusW(as<SC_HANDLE>(v), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count,
                                     nullptr);
       return ok || GetLastError() != ERROR_INVALID_HANDLE;
     }},
};

class HandleFamilies : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    register_class();
  }
  void TearDown() override {
    WSACleanup();
    testkit::MachineTest::TearDown();
  }
};

TEST_F(HandleFamilies, EachFamilysClosersRefuseEveryOtherFamilysValues) {
  std::vector<uintptr_t> values;
  for (const auto& f : kFamilies) {
    uintptr_t v = f.make();
    ASSERT_NE(v, 0u) << f.name;
    ASSERT_NE(v, static_cast<uintptr_t>(INVALID_SOCKET)) << f.name;
    ASSERT_TRUE(f.alive(v)) << f.name;
    // Windows keeps these values significant in 32 bits; kernel handles keep their low two bits clear.
    EXPECT_LT(v, uintptr_t{0x80000000}) << f.name;
    EXPECT_EQ(v & 3, 0u) << f.name;
    values.push_back(v);
  }
  for (size_t owner = 0; owner < std::size(kFamilies); ++owner) {
    for (size_t other = 0; other < std::size(kFamilies); ++other) {
      if (other == owner) continue;
      EXPECT_FALSE(kFamilies[other].alive(values[owner]))
          << kFamilies[owner].name << " seen by " << kFamilies[other].name;
      SetLastError(0);
      EXPECT_FALSE(kFamilies[other].close(values[owner]))
          << kFamilies[owner].name << " closed by " << kFamilies[other].name;
    }
  }
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(as<HANDLE>(values[1])));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  for (size_t i = 0; i < std::size(kFamilies); ++i) {
    EXPECT_TRUE(kFamilies[i].alive(values[i])) << kFamilies[i].name << " was closed by another family";
    EXPECT_TRUE(kFamilies[i].close(values[i])) << kFamilies[i].name;
    EXPECT_FALSE(kFamilies[i].alive(values[i])) << kFamilies[i].name;
  }
}

// Far beyond the 16,320 kernel handles after which a range of 0x10000 values stepping by 4 would reach
// the next family's first value.
TEST_F(HandleFamilies, ManyHandlesOfTwoFamiliesNeverShareAValue) {
  constexpr int kEach = 20000;
  std::vector<HANDLE> events;
  std::vector<HGDIOBJ> brushes;
  std::set<uintptr_t> seen;
  for (int i = 0; i < kEach; ++i) {
    events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    brushes.push_back(CreateSolidBrush(RGB(i & 0xFF, 0, 0)));
    ASSERT_NE(events.back(), nullptr);
    ASSERT_NE(brushes.back(), nullptr);
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(events.back())).second) << i;
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(brushes.back())).second) << i;
  }
  // Deleting every brush value as a kernel handle closes no event.
  for (HGDIOBJ b : brushes) EXPECT_FALSE(CloseHandle(b));
  for (HANDLE e : events) EXPECT_TRUE(SetEvent(e));
  for (HANDLE e : events) CloseHandle(e);
  for (HGDIOBJ b : brushes) DeleteObject(b);
}

TESTKIT_CHILD(report_windows) {
  register_class();
  std::string out;
  for (int i = 0; i < 4; ++i) out += std::to_string(reinterpret_cast<uintptr_t>(make_window())) + " ";
  // The parent's windows are not this process's.
  for (size_t i = 0; i < args.size(); ++i)
    if (IsWindow(as<HWND>(std::stoull(args[i])))) return 10;
  HANDLE pipe = CreateFileW(u"\\\\.\\pipe\\Orbell.Windows", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  BOOL ok = WriteFile(pipe, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  CloseHandle(pipe);
  return ok ? 0 : 2;
}

TEST_F(HandleFamilies, WindowHandlesOfTwoProcessesNeverMeet) {
  std::vector<std::string> mine;
  std::set<uintptr_t> values;
  for (int i = 0; i < 4; ++i) {
    HWND w = make_window();
    ASSERT_NE(w, nullptr);
    values.insert(reinterpret_cast<uintptr_t>(w));
    mine.push_back(std::to_string(reinterpret_cast<uintptr_t>(w)));
  }
  HANDLE pipe =
      CreateNamedPipeW(u"\\\\.\\pipe\\Orbell.Windows", PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  for (int round = 0; round < 2; ++round) {
    auto child = testkit::start_child("report_windows", mine);
    ASSERT_TRUE(ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    char buffer[256] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(pipe, buffer, sizeof buffer - 1, &read, nullptr));
    ASSERT_EQ(child.wait(), 0);
    DisconnectNamedPipe(pipe);
    std::istringstream text(std::string(buffer, read));
    for (int i = 0; i < 4; ++i) {
      uintptr_t v = 0;
      ASSERT_TRUE(text >> v);
      EXPECT_TRUE(values.insert(v).second) << "a child window has the value of an earlier window: " << v;
      EXPECT_FALSE(IsWindow(as<HWND>(v)));
    }
  }
  CloseHandle(pipe);
}

}  // namespace
