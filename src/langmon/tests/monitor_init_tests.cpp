// The initialisation: one monitor record per spooler, the record a printer's port is served by, the
// table's size, and the OS code the size depends on.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/control.h>
#include <winsplp.h>

#include "langmon/monitor_entry.h"
#include "langmon/os_classify.h"
#include "lm_test_support.h"
#include "testkit/strings.h"

namespace {

using MODEL_SUITE(MonitorInit) = lmtest::MonitorTest;

// Sets the version the simulated machine reports. The final ForgetOsVersion matters: a known code
// is kept once found, so without it a later case would be given the code of an earlier one.
void SetOsVersion(int major, int minor, int productType) {
  winplat::SetMachineSetting("os", "MajorVersion", std::to_string(major));
  winplat::SetMachineSetting("os", "MinorVersion", std::to_string(minor));
  winplat::SetMachineSetting("os", "ProductType", std::to_string(productType));
  ForgetOsVersion();
}

TEST_F(MODEL_SUITE(MonitorInit), MissingArgumentsAreRefused) {
  MONITORINIT init{};
  HANDLE monitor = nullptr;
  SetLastError(0);
  EXPECT_EQ(InitializeMonitor(nullptr, &monitor), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  // Cleared again so that the error left by the first call cannot satisfy the check on the second.
  SetLastError(0);
  EXPECT_EQ(InitializeMonitor(&init, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(MODEL_SUITE(MonitorInit), TheTableHoldsTheMonitorsFunctionsInTheSpoolersSlots) {
  HANDLE monitor = Init(TRUE);
  ASSERT_NE(monitor, nullptr);
  EXPECT_EQ(Record(monitor)->Signature, 0x8940u);
  // A monitor record is its own owner; a port's record points to its monitor's record here
  // instead.
  EXPECT_EQ(Record(monitor)->OwnerMonitor, Record(monitor));
  EXPECT_EQ(Record(monitor)->PortName[0], u'\0');
  EXPECT_EQ(table_->pfnOpenPortEx, &OpenPortEx);
  EXPECT_EQ(table_->pfnStartDocPort, &StartDocPort);
  EXPECT_EQ(table_->pfnWritePort, &WritePort);
  EXPECT_EQ(table_->pfnReadPort, &ReadPort);
  EXPECT_EQ(table_->pfnEndDocPort, &EndDocPort);
  EXPECT_EQ(table_->pfnClosePort, &ClosePort);
  EXPECT_EQ(table_->pfnGetPrinterDataFromPort, &GetPrinterDataFromPort);
  EXPECT_EQ(table_->pfnShutdown, &Shutdown);
  EXPECT_EQ(table_->pfnSendRecvBidiDataFromPort, &SendRecvBidiDataFromPort);
  // The slots have different function types, so they are cast to void* to be compared in one loop.
  // A null slot tells the spooler that the function is not offered.
  for (auto slot : {reinterpret_cast<void*>(table_->pfnEnumPorts), reinterpret_cast<void*>(table_->pfnOpenPort),
                    reinterpret_cast<void*>(table_->pfnAddPort), reinterpret_cast<void*>(table_->pfnAddPortEx),
                    reinterpret_cast<void*>(table_->pfnConfigurePort), reinterpret_cast<void*>(table_->pfnDeletePort),
                    reinterpret_cast<void*>(table_->pfnSetPortTimeOuts), reinterpret_cast<void*>(table_->pfnXcvOpenPort),
                    reinterpret_cast<void*>(table_->pfnXcvDataPort), reinterpret_cast<void*>(table_->pfnXcvClosePort),
                    reinterpret_cast<void*>(table_->pfnNotifyUsedPorts),
                    reinterpret_cast<void*>(table_->pfnNotifyUnusedPorts),
                    reinterpret_cast<void*>(table_->pfnPowerEvent)})
    EXPECT_EQ(slot, nullptr);
}

TEST_F(MODEL_SUITE(MonitorInit), TableSizeIs148OnlyOnWindows2000) {
  struct Case { int major, minor; DWORD size; };
  for (Case c : {Case{10, 0, 184}, Case{6, 1, 184}, Case{5, 1, 184}, Case{5, 0, 148}}) {
    SetOsVersion(c.major, c.minor, VER_NT_WORKSTATION);
    ASSERT_NE(Init(TRUE), nullptr);
    EXPECT_EQ(table_->cbSize, c.size) << c.major << "." << c.minor;
  }
}

// Two records are alive at once, so opening a port has to pick the right one by the printer's
// name. A null owner in a row means that the open must be refused.
TEST_F(MODEL_SUITE(MonitorInit), PortsAreServedByTheRecordWhoseServerNameIsThePrintersPrefix) {
  HANDLE local = Init(TRUE);
  HANDLE cluster = Init(FALSE, u"\\\\PRINTSRV");
  ASSERT_NE(local, nullptr);
  ASSERT_NE(cluster, nullptr);
  struct Case { const char16_t* printer; HANDLE owner; };
  const Case cases[] = {
      {u"Label Printer", local},                 // no backslash: the first local record
      {u"\\\\PRINTSRV\\Label Printer", cluster},  // the text before the last backslash
      {u"\\\\printsrv\\Label Printer", nullptr},  // compared with its case
      {u"\\\\OTHER\\Label Printer", nullptr},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HANDLE port = Open(u"USB001", c.printer);
    if (!c.owner) {
      EXPECT_EQ(port, nullptr) << testkit::u8(c.printer);
      EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
      continue;
    }
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(Record(port)->OwnerMonitor, Record(c.owner));
    EXPECT_EQ(Record(port)->MonitorInit, Record(c.owner)->MonitorInit);
    // Each row opens USB001 afresh, so the port is closed before the next one.
    EXPECT_TRUE(ClosePort(port));
  }
}

TEST_F(MODEL_SUITE(MonitorInit), OsCodeFollowsTheVersionTestByEdition) {
  struct Case { int major, minor, productType, code; };
  const Case cases[] = {
      {10, 0, VER_NT_WORKSTATION, 209}, {10, 0, VER_NT_SERVER, 210},
      {6, 3, VER_NT_WORKSTATION, 209},  {6, 3, VER_NT_DOMAIN_CONTROLLER, 210},
      {6, 2, VER_NT_WORKSTATION, 207},  {6, 2, VER_NT_SERVER, 208},
      {6, 1, VER_NT_WORKSTATION, 205},  {6, 1, VER_NT_SERVER, 206},
      {6, 0, VER_NT_WORKSTATION, 203},  {6, 0, VER_NT_SERVER, 204},
      {5, 2, VER_NT_WORKSTATION, 201},  {5, 2, VER_NT_SERVER, 202},
      {5, 1, VER_NT_WORKSTATION, 201},  {5, 1, VER_NT_SERVER, 202},
      {5, 0, VER_NT_WORKSTATION, 103},  {5, 0, VER_NT_SERVER, 103},
      {4, 0, VER_NT_WORKSTATION, -1},
  };
  for (const Case& c : cases) {
    SetOsVersion(c.major, c.minor, c.productType);
    EXPECT_EQ(ClassifyOsVersion(), c.code) << c.major << "." << c.minor << " type " << c.productType;
  }
}

TEST_F(MODEL_SUITE(MonitorInit), OsCodeIsKeptOnceKnownButAnUnknownVersionIsLookedAtAgain) {
  SetOsVersion(4, 0, VER_NT_WORKSTATION);
  EXPECT_EQ(ClassifyOsVersion(), -1);
  // Written straight to the settings, since SetOsVersion would also forget the code. The -1 was
  // not kept, so the lookup runs again and finds 205.
  winplat::SetMachineSetting("os", "MajorVersion", "6");
  winplat::SetMachineSetting("os", "MinorVersion", "1");
  EXPECT_EQ(ClassifyOsVersion(), 205);
  winplat::SetMachineSetting("os", "MajorVersion", "10");
  winplat::SetMachineSetting("os", "MinorVersion", "0");
  // A fresh lookup would give 209 for 10.0 on a workstation, so 205 shows that the kept code was
  // used.
  EXPECT_EQ(ClassifyOsVersion(), 205);
}

// The results differ from the edition table in places: 5.1 on a workstation gives 104 instead of
// 201, and 6.3 and 10.0 are unknown. Product type 0 is neither workstation nor server and gives
// -1.
TEST_F(MODEL_SUITE(MonitorInit), WithoutTheVersionTestTheReportedVersionDecides) {
  struct Case { int major, minor, productType, code; };
  const Case cases[] = {
      {5, 0, VER_NT_SERVER, 103},       {5, 1, VER_NT_WORKSTATION, 104}, {5, 2, VER_NT_WORKSTATION, 201},
      {5, 2, VER_NT_SERVER, 202},       {5, 2, VER_NT_DOMAIN_CONTROLLER, 202},
      {6, 0, VER_NT_WORKSTATION, 203},  {6, 1, VER_NT_SERVER, 206},      {6, 2, VER_NT_DOMAIN_CONTROLLER, 208},
      {6, 2, 0, -1},                    {6, 3, VER_NT_WORKSTATION, -1},  {10, 0, VER_NT_WORKSTATION, -1},
  };
  for (const Case& c : cases) {
    SetOsVersion(c.major, c.minor, c.productType);
    // VerifyVersionInfoW reports this same error when the version does not match, so to its caller
    // the test seems to say no.
    winplat::FailNext("VerifyVersionInfoW", ERROR_OLD_WIN_VERSION, 0, 0);
    EXPECT_EQ(ClassifyOsVersion(), c.code) << c.major << "." << c.minor << " type " << c.productType;
    winplat::ClearFaults();
  }
}

}  // namespace
