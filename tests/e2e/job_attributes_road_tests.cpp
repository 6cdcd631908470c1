// The job attributes of a printer on the main road. The UI library is loaded from the driver's folder
// as the spooler loads it; for each query it loads the real utility API from the folder's "3"
// subfolder, which asks the language monitor in the spooler service program for the status block that
// orbell-printer answers. Byte 32 of that block is 1 while the printer's label winder is attached.
#include <gtest/gtest.h>
#include <winddiui.h>
#include <winsplp.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "driver/common/devmode.h"
#include "driver/common/tests/model_suite.h"
#include "main_road.h"

namespace fs = std::filesystem;

namespace e2e_test {
namespace {

// Only model A's printers drive a label winder.
constexpr DWORD kReverseWhenAsked = kModelA ? REVERSE_PRINT : NORMAL_PRINT;

using QueryJobAttributesFn = BOOL(WINAPI*)(HANDLE, PDEVMODEW, DWORD, LPBYTE);

class JobAttributesRoad : public MainRoad {
 protected:
  bool OptionServiceAsService() const override { return true; }
  void SetUp() override {
    MainRoad::SetUp();
    if (HasFatalFailure()) return;
    PublishDirectoryNames();
    CopyIntoDriverFolder3(UTILITY_DLL, u"ZPSOUUTL64A.dll");
    const std::u16string ui = CopyIntoDriverFolder3(UI_DLL);
    ui_ = LoadLibraryW(ui.c_str());
    ASSERT_NE(ui_, nullptr) << GetLastError();
    query_ = reinterpret_cast<QueryJobAttributesFn>(GetProcAddress(ui_, "DrvQueryJobAttributes"));
    ASSERT_NE(query_, nullptr);
  }
  void TearDown() override {
    if (ui_) FreeLibrary(ui_);
    MainRoad::TearDown();
  }


  // The printer's DEVMODE as an application holds it, with the winder choice set.
  std::unique_ptr<DEVMODE_BUFFER> DevMode(INT32 reverseForWinder) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer, nullptr));
    auto b = std::make_unique<DEVMODE_BUFFER>();
    EXPECT_TRUE(ReadAndMergeDevMode(b.get(), nullptr, printer, PrinterName()));
    ClosePrinter(printer);
#if defined(ORBELL_MODEL_A)
    b->dm.reverseForWinder = reverseForWinder;
#else
    (void)reverseForWinder;
#endif
    return b;
  }

  // The job page order the library answers, and that the utility library is gone again.
  DWORD PageOrder(DWORD level, PDEVMODEW dm) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer, nullptr));
    ATTRIBUTE_INFO_4 a{};
    a.dwJobPageOrderFlags = 0xFF;
    EXPECT_TRUE(query_(printer, dm, level, reinterpret_cast<LPBYTE>(&a))) << level;
    ClosePrinter(printer);
    EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr) << "the utility library stayed loaded";
    EXPECT_EQ(a.dwNupBorderFlags, 1u);
    EXPECT_EQ(a.dwDrvPageOrderFlags, 0u);
    return a.dwJobPageOrderFlags;
  }

  HMODULE ui_ = nullptr;
  QueryJobAttributesFn query_ = nullptr;
};

// The printer with its label winder attached from the start.
class MODEL_SUITE(WinderRoad) : public JobAttributesRoad {
 protected:
  std::vector<std::string> PrinterArgs() const override {
    fs::path script = root() / "winder.faults";
    std::ofstream(script) << "label winder attached\n";
    return {"--faults", script.string()};
  }
};

class MODEL_SUITE(PlainRoad) : public JobAttributesRoad {};

// The printer with its winder on the network, behind the maker's TCP/IP port monitor.
class MODEL_SUITE(TcpWinderRoad) : public JobAttributesRoad {
 protected:
  static constexpr char16_t kTcpMonitor[] = u"ORBELL TCP/IP Port";
  static constexpr char16_t kTcpPort[] = u"TCP_192.168.10.20";

  std::vector<std::string> PrinterArgs() const override {
    fs::path script = root() / "winder.faults";
    std::ofstream(script) << "label winder attached\n";
    return {"--faults", script.string(), "--tcp", "9100", "--address", "192.168.10.20"};
  }
  // The spooler is restarted twice: to load the TCP/IP monitor, and to open the printer's new port.
  void SetUp() override {
    JobAttributesRoad::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(spooler_.stop());
    std::u16string file = fs::path(TCP_MONITOR_DLL).filename().u16string();
    fs::copy_file(TCP_MONITOR_DLL, host(u"C:\\Windows\\System32\\" + file), fs::copy_options::overwrite_existing);
    MONITOR_INFO_2W info{const_cast<LPWSTR>(kTcpMonitor), nullptr, file.data()};
    ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    StartSpoolerAgain();
    AddTcpPort();
    MovePrinterTo(kTcpPort);
    ASSERT_TRUE(spooler_.stop());
    StartSpoolerAgain();
  }

  void StartSpoolerAgain() { ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError(); }

  // The monitor's "AddPortPlus": its name, the address, and that an installer gave the address.
  void AddTcpPort() {
    HANDLE xcv = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    std::u16string name = std::u16string(u",XcvMonitor ") + kTcpMonitor;
    ASSERT_TRUE(OpenPrinterW(name.data(), &xcv, &admin)) << GetLastError();
    std::vector<BYTE> record(388, 0);
    std::memcpy(record.data(), kTcpMonitor, sizeof kTcpMonitor);
    std::u16string address = u"192.168.10.20";
    std::memcpy(record.data() + 64, address.data(), address.size() * sizeof(char16_t));
    record[256] = 1;
    BYTE out[64] = {};
    DWORD needed = 0, status = ERROR_GEN_FAILURE;
    EXPECT_TRUE(XcvDataW(xcv, u"AddPortPlus", record.data(), static_cast<DWORD>(record.size()), out, sizeof out,
                         &needed, &status));
    EXPECT_EQ(status, static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(xcv);
  }

  void SetPortOffline(bool offline) {
    PORT_INFO_3W status{offline ? PORT_STATUS_OFFLINE : 0u, nullptr, offline ? PORT_STATUS_TYPE_ERROR : 0u};
    ASSERT_TRUE(SetPortW(nullptr, const_cast<LPWSTR>(kTcpPort), 3, reinterpret_cast<LPBYTE>(&status)))
        << GetLastError();
  }
};

TEST_F(MODEL_SUITE(WinderRoad), AUsbPrinterAskingForReverseGetsItWhenTheDevModeWantsIt) {
  for (DWORD level : {1u, 2u, 3u, 4u}) EXPECT_EQ(PageOrder(level, nullptr), kReverseWhenAsked) << level;
  EXPECT_EQ(PageOrder(4, &DevMode(1)->dm.dmPublic), kReverseWhenAsked);
  EXPECT_EQ(PageOrder(4, &DevMode(0)->dm.dmPublic), 0u);
}

TEST_F(MODEL_SUITE(WinderRoad), APortOfAnotherKindKeepsTheNormalOrder) {
  MovePrinterTo(u"FILE:");
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), 0u);
}

TEST_F(MODEL_SUITE(WinderRoad), AnUnreachablePrinterKeepsTheNormalOrderAndTheCallSucceeds) {
  printer_.Stop();
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), 0u);
}

TEST_F(MODEL_SUITE(PlainRoad), WithoutTheWinderTheOrderStaysNormal) {
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), 0u);
}

// Online, the maker's port qualifies as USB does; offline the printer is not asked at all.
TEST_F(MODEL_SUITE(TcpWinderRoad), TheMakersTcpPortQualifiesWhileThePrinterIsOnline) {
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), kReverseWhenAsked);
  SetPortOffline(true);
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), 0u);
  SetPortOffline(false);
  EXPECT_EQ(PageOrder(1, &DevMode(1)->dm.dmPublic), kReverseWhenAsked);
}

}  // namespace
}  // namespace e2e_test
