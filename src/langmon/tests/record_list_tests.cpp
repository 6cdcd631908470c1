// The record-list functions as the library offers them beside its entry points.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "langmon/record_list.h"
#include "lm_test_support.h"

namespace {

using MODEL_SUITE(RecordList) = lmtest::MonitorTest;

TEST_F(MODEL_SUITE(RecordList), CreateMakesAPortRecordOrAnEmptyOneByKind) {
  auto* monitor = Record(Init(TRUE));
  ASSERT_NE(monitor, nullptr);
  // Kind 1 fills in the name and the lower monitor's table, kind 4 leaves both empty, and kind 2
  // is refused below.
  LM_PORT_RECORD* port = CreatePortRecord(monitor, 1, u"USB002", lower_.table());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(std::u16string(port->PortName), u"USB002");
  EXPECT_EQ(port->OwnerMonitor, monitor);
  EXPECT_EQ(port->LowerMonitor.pfnOpenPort, lower_.table()->pfnOpenPort);
  EXPECT_EQ(monitor->NextPort, nullptr);  // not linked
  LM_PORT_RECORD* empty = CreatePortRecord(monitor, 4, u"USB002", lower_.table());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->PortName[0], u'\0');
  EXPECT_EQ(empty->LowerMonitor.pfnOpenPort, nullptr);
  // The last error is cleared before each failing call, so a code left by an earlier one cannot
  // satisfy the check.
  SetLastError(0);
  EXPECT_EQ(CreatePortRecord(monitor, 2, u"USB002", lower_.table()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  // A missing monitor is reported with a different error than a bad kind, and RemovePortRecord
  // below makes the same distinction.
  EXPECT_EQ(CreatePortRecord(nullptr, 1, u"USB002", lower_.table()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DLL_INIT_FAILED});

  SetLastError(0);
  EXPECT_FALSE(AppendPortRecord(monitor, empty));  // an empty name is not linked
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_TRUE(AppendPortRecord(monitor, port));
  // Port names match without regard to case, unlike the server names in the next test.
  EXPECT_EQ(FindPortRecord(nullptr, u"usb002"), port);
  SetLastError(0);
  EXPECT_FALSE(RemovePortRecord(monitor, empty));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  EXPECT_FALSE(RemovePortRecord(nullptr, port));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DLL_INIT_FAILED});
  EXPECT_TRUE(RemovePortRecord(monitor, port));
  EXPECT_EQ(monitor->NextPort, nullptr);
  // Removing only unlinks the record, so the caller still owns and frees it. The empty one was
  // never linked and is freed the same way.
  FreePortRecord(port);
  FreePortRecord(empty);
}

TEST_F(MODEL_SUITE(RecordList), FindMonitorForPrinterMatchesTheServerNameWithItsCase) {
  HANDLE local = Init(TRUE);
  HANDLE remote = Init(FALSE, u"\\\\PRINTSRV");
  // A null printer name stands for the local monitor, the one initialised without a server.
  EXPECT_EQ(FindMonitorForPrinter(nullptr), Record(local));
  EXPECT_EQ(FindMonitorForPrinter(u"\\\\PRINTSRV"), Record(remote));
  SetLastError(0);
  // Differs from the registered name only in case, and that is enough to find nothing.
  EXPECT_EQ(FindMonitorForPrinter(u"\\\\PrintSrv"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(MODEL_SUITE(RecordList), PassThroughNamesBeginWithTwoBackslashes) {
  EXPECT_TRUE(IsPassThroughName(u"\\\\SERVER\\Labels"));
  // The two backslashes alone are enough; no server name has to follow. Empty and null names are
  // simply not pass-through.
  EXPECT_TRUE(IsPassThroughName(u"\\\\"));
  EXPECT_FALSE(IsPassThroughName(u"\\SERVER"));
  EXPECT_FALSE(IsPassThroughName(u"USB001"));
  EXPECT_FALSE(IsPassThroughName(u""));
  EXPECT_FALSE(IsPassThroughName(nullptr));
}

}  // namespace
