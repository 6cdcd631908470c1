// Port and monitor calls of the client API answered by the running spooler service: EnumPortsW as the
// monitors list their ports now, AddPortW / DeletePortW routed to the monitor, Xcv handles on a monitor
// or a port reaching the monitor as the caller, SetPortW level 3 and AddMonitorW.
#include <gtest/gtest.h>
#include <winsplp.h>

#include <string>

#include "spooler_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

using namespace spooltest;

namespace {

// An Xcv handle on `object` (",XcvMonitor m" or ",XcvPort p"); nullptr and the error on failure.
HANDLE open_xcv(std::u16string object) {
  HANDLE h = nullptr;
  return OpenPrinterW(object.data(), &h, nullptr) ? h : nullptr;
}

struct XcvResult {
  BOOL ok = FALSE;
  DWORD status = 0;
  DWORD needed = 0;
  std::vector<BYTE> output;
};

XcvResult xcv(HANDLE h, const char16_t* name, std::vector<BYTE> input, DWORD out_size) {
  XcvResult r;
  r.output.resize(out_size);
  r.needed = 0xFFFFFFFF;
  r.ok = XcvDataW(h, name, input.empty() ? nullptr : input.data(), DWORD(input.size()),
                  r.output.empty() ? nullptr : r.output.data(), out_size, &r.needed, &r.status);
  return r;
}

std::u16string text_of(const std::vector<BYTE>& bytes) {
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2).c_str();
}

// Exit 0 when the Xcv call "Who" on the port monitor answers Guest and "Admin" is refused to this
// plain user.
TESTKIT_CHILD(spooler_xcv_guest) {
  act_as("Guest");
  HANDLE h = open_xcv(std::u16string(u",XcvMonitor ") + kPortMonitor);
  if (!h) return 1;
  auto who = xcv(h, u"Who", {}, 64);
  auto admin = xcv(h, u"Admin", {}, 0);
  ClosePrinter(h);
  if (!who.ok || who.status != ERROR_SUCCESS || text_of(who.output) != u"Guest") return 2;
  return admin.ok && admin.status == ERROR_ACCESS_DENIED ? 0 : 3;
}

// Exit 0 when AddPortW is refused to this plain user.
TESTKIT_CHILD(spooler_add_port_guest) {
  act_as("Guest");
  std::u16string monitor = kPortMonitor;
  if (AddPortW(nullptr, nullptr, monitor.data())) return 1;
  return GetLastError() == ERROR_ACCESS_DENIED ? 0 : 2;
}

struct PortRow {
  std::u16string name, monitor, description;
};

std::vector<PortRow> enum_ports(DWORD level) {
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, level, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buf(needed + 1);
  EXPECT_FALSE(EnumPortsW(nullptr, level, buf.data(), needed - 1, &needed, &count));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  for (DWORD size : {needed + 1, needed}) EXPECT_TRUE(EnumPortsW(nullptr, level, buf.data(), size, &needed, &count));
  std::vector<PortRow> rows;
  for (DWORD i = 0; i < count; ++i) {
    if (level == 1) {
      rows.push_back({reinterpret_cast<PORT_INFO_1W*>(buf.data())[i].pName, {}, {}});
      continue;
    }
    const auto& r = reinterpret_cast<PORT_INFO_2W*>(buf.data())[i];
    rows.push_back({r.pPortName, r.pMonitorName, r.pDescription});
  }
  return rows;
}

std::vector<std::u16string> ports_of(const std::vector<PortRow>& rows, std::u16string_view monitor) {
  std::vector<std::u16string> out;
  for (const auto& r : rows)
    if (r.monitor == monitor) out.push_back(r.name);
  return out;
}

bool listed(std::u16string_view port) {
  for (const auto& r : enum_ports(1))
    if (r.name == port) return true;
  return false;
}

TEST_F(SpoolerServiceTest, EnumPortsListsWhatEachMonitorListsNowAtBothLevels) {
  ASSERT_TRUE(service_.start_in_process());
  auto rows = enum_ports(2);
  EXPECT_EQ(ports_of(rows, kPortMonitor), (std::vector<std::u16string>{u"TST001", u"TST002"}));
  for (const auto& r : rows) {
    if (r.monitor == kPortMonitor) {
      EXPECT_EQ(r.description, u"Test port");
    }
  }
  EXPECT_TRUE(listed(u"TST002"));
  EXPECT_TRUE(listed(u"FILE:"));  // the spooler's own local ports stay
  set_monitor_text(kPortMonitor, u"Ports", std::u16string_view(u"TST001\0", 8), REG_MULTI_SZ);
  EXPECT_FALSE(listed(u"TST002"));
}

TEST_F(SpoolerServiceTest, AddPortAndDeletePortAreRoutedToThePortsMonitor) {
  ASSERT_TRUE(service_.start_in_process());
  std::u16string monitor = kPortMonitor, port = u"TST001", unknown = u"NOPE9";
  ASSERT_TRUE(AddPortW(nullptr, nullptr, monitor.data())) << GetLastError();
  EXPECT_TRUE(log_has("AddPort Test Port Monitor User"));
  EXPECT_TRUE(listed(u"TST92"));
  ASSERT_TRUE(DeletePortW(nullptr, nullptr, port.data())) << GetLastError();
  EXPECT_TRUE(log_has("DeletePort TST001"));
  EXPECT_FALSE(listed(u"TST001"));
  SetLastError(0);
  EXPECT_FALSE(DeletePortW(nullptr, nullptr, unknown.data()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
  EXPECT_EQ(testkit::run_child("spooler_add_port_guest"), 0);
}

TEST_F(SpoolerServiceTest, XcvRequestsReachTheMonitorAsTheCaller) {
  ASSERT_TRUE(service_.start_in_process());
  HANDLE monitor = open_xcv(std::u16string(u",XcvMonitor ") + kPortMonitor);
  ASSERT_NE(monitor, nullptr) << GetLastError();
  EXPECT_TRUE(log_has("XcvOpenPort - admin User"));
  auto admin = xcv(monitor, u"Admin", {}, 0);
  EXPECT_TRUE(admin.ok);
  EXPECT_EQ(admin.status, DWORD(ERROR_SUCCESS));
  // The monitor's own size answer comes back with its status: 5 bytes needed.
  std::vector<BYTE> five = {1, 2, 3, 4, 5};
  for (DWORD size : {4u, 5u, 6u}) {
    SCOPED_TRACE(size);
    auto echo = xcv(monitor, u"Echo", five, size);
    EXPECT_TRUE(echo.ok);
    EXPECT_EQ(echo.needed, 5u);
    EXPECT_EQ(echo.status, DWORD(size < 5 ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS));
    if (size >= 5) {
      EXPECT_EQ(std::vector<BYTE>(echo.output.begin(), echo.output.begin() + 5), five);
    }
  }
  EXPECT_TRUE(ClosePrinter(monitor));
  EXPECT_TRUE(log_has("XcvClosePort"));

  HANDLE port = open_xcv(u",XcvPort TST002");
  ASSERT_NE(port, nullptr) << GetLastError();
  EXPECT_TRUE(log_has("XcvOpenPort TST002 admin User"));
  ClosePrinter(port);

  EXPECT_EQ(testkit::run_child("spooler_xcv_guest"), 0);
}

TEST_F(SpoolerServiceTest, XcvCallsWithBadArgumentsFailClearly) {
  ASSERT_TRUE(service_.start_in_process());
  SetLastError(0);
  EXPECT_EQ(open_xcv(u",XcvMonitor No Such Monitor"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(open_xcv(u",XcvPort NOPE9"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  HANDLE h = open_xcv(std::u16string(u",XcvMonitor ") + kPortMonitor);
  ASSERT_NE(h, nullptr);
  DWORD needed = 0, status = 0;
  SetLastError(0);
  EXPECT_FALSE(XcvDataW(h, u"Echo", nullptr, 0, nullptr, 0, &needed, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(RPC_X_NULL_REF_POINTER));
  EXPECT_FALSE(XcvDataW(h, u"Echo", nullptr, 4, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(XcvDataW(nullptr, u"Echo", nullptr, 0, nullptr, 0, &needed, &status));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  ClosePrinter(h);
}

// One raw request over the service's pipe; the answer's error code, or 0xFFFFFFFF without one.
DWORD raw_call(const std::vector<BYTE>& request, DWORD flags = 0) {
  HANDLE pipe = CreateFileW(u"\\\\.\\pipe\\spoolss", GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES, 0,
                            nullptr, OPEN_EXISTING, flags, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return 0xFFFFFFFF;
  DWORD mode = PIPE_READMODE_MESSAGE, done = 0;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  BYTE answer[64] = {};
  bool ok = WriteFile(pipe, request.data(), DWORD(request.size()), &done, nullptr) &&
            (ReadFile(pipe, answer, sizeof answer, &done, nullptr) || GetLastError() == ERROR_MORE_DATA) && done >= 4;
  CloseHandle(pipe);
  return ok ? DWORD(answer[0] | answer[1] << 8 | answer[2] << 16 | answer[3] << 24) : 0xFFFFFFFF;
}

TEST_F(SpoolerServiceTest, TheServicesPipeRefusesBadRequestsAndClientsThatOnlyLetItIdentifyThem) {
  ASSERT_TRUE(service_.start_in_process());
  std::vector<BYTE> enum_level_2 = {1, 0, 0, 0, 2, 0, 0, 0};
  EXPECT_EQ(raw_call(enum_level_2), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(raw_call(enum_level_2, SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION), DWORD(ERROR_CANNOT_IMPERSONATE));
  struct Bad {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"unknown operation", {99, 0, 0, 0}},
      {"short field", {1, 0, 0}},
      {"bytes after the request", {1, 0, 0, 0, 2, 0, 0, 0, 7}},
      {"text longer than the message", {3, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'A', 0}},
      {"Xcv block longer than the message", {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(raw_call(c.bytes), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(listed(u"TST001"));  // the service still answers
}

TEST_F(SpoolerServiceTest, WithoutAServiceXcvFailsAndPortsComeFromTheSpoolersList) {
  SetLastError(0);
  EXPECT_EQ(open_xcv(std::u16string(u",XcvMonitor ") + kPortMonitor), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_TRUE(listed(u"FILE:"));
  EXPECT_FALSE(listed(u"TST001"));  // no monitor is loaded to list it
}

TEST_F(SpoolerServiceTest, SetPortLevel3ShowsThePortsStatusOnItsPrinters) {
  add_printer(u"Label Printer", u"TST001");
  ASSERT_TRUE(service_.start_in_process());
  std::u16string port = u"TST001", unknown = u"NOPE9";
  auto printer_status = [] {
    HANDLE h = nullptr;
    std::u16string name = u"Label Printer";
    DWORD status = 0xFFFFFFFF, needed = 0;
    if (OpenPrinterW(name.data(), &h, nullptr)) {
      std::vector<BYTE> buf(4096);
      if (GetPrinterW(h, 2, buf.data(), DWORD(buf.size()), &needed))
        status = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Status;
      ClosePrinter(h);
    }
    return status;
  };
  PORT_INFO_3W paper_out{PORT_STATUS_PAPER_OUT, nullptr, PORT_STATUS_TYPE_ERROR};
  ASSERT_TRUE(SetPortW(nullptr, port.data(), 3, reinterpret_cast<LPBYTE>(&paper_out))) << GetLastError();
  EXPECT_EQ(printer_status() & PRINTER_STATUS_PAPER_OUT, PRINTER_STATUS_PAPER_OUT);
  PORT_INFO_3W clear{0, nullptr, 0};
  ASSERT_TRUE(SetPortW(nullptr, port.data(), 3, reinterpret_cast<LPBYTE>(&clear)));
  EXPECT_EQ(printer_status() & PRINTER_STATUS_PAPER_OUT, 0u);

  struct Bad {
    LPWSTR port;
    DWORD level;
    PORT_INFO_3W info;
    DWORD error;
  } cases[] = {
      {port.data(), 2, paper_out, ERROR_INVALID_LEVEL},
      {unknown.data(), 3, paper_out, ERROR_UNKNOWN_PORT},
      {port.data(), 3, {99, nullptr, PORT_STATUS_TYPE_ERROR}, ERROR_INVALID_PARAMETER},
      {port.data(), 3, {PORT_STATUS_OFFLINE, nullptr, 7}, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    SetLastError(0);
    EXPECT_FALSE(SetPortW(nullptr, c.port, c.level, reinterpret_cast<LPBYTE>(&c.info)));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST_F(SpoolerServiceTest, AddMonitorRegistersTheLibraryAndTheServiceLoadsIt) {
  ASSERT_TRUE(service_.start_in_process());
  std::u16string name = u"Second Monitor", dll = u"testmon.dll", missing = u"nothere.dll";
  MONITOR_INFO_2W info{name.data(), nullptr, dll.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  HANDLE h = open_xcv(u",XcvMonitor Second Monitor");  // loaded in the service
  EXPECT_NE(h, nullptr) << GetLastError();
  if (h) ClosePrinter(h);

  MONITOR_INFO_2W absent{name.data(), nullptr, missing.data()};
  std::u16string other = u"Third Monitor";
  MONITOR_INFO_2W third{other.data(), nullptr, missing.data()};
  struct Bad {
    DWORD level;
    MONITOR_INFO_2W* info;
    DWORD error;
  } cases[] = {
      {2, &info, ERROR_PRINT_MONITOR_ALREADY_INSTALLED},
      {2, &third, ERROR_MOD_NOT_FOUND},
      {1, &absent, ERROR_INVALID_LEVEL},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.error);
    SetLastError(0);
    EXPECT_FALSE(AddMonitorW(nullptr, c.level, reinterpret_cast<LPBYTE>(c.info)));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
