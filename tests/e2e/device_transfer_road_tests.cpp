// The printer's own settings read and written by the UI library's device transfer through the real
// utility API from the driver folder, the language monitor in the spooler service program and the
// simulated printer's soft mode: the frames the printer takes, its answers, and the nested session
// around them. Model A only: model B's printers hold no such settings.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/clock_control.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "driver/ui/device_transfer.h"
#include "main_road.h"

#if defined(ORBELL_MODEL_A)
namespace fs = std::filesystem;

namespace e2e_test {
namespace {

using Bytes = std::vector<BYTE>;

constexpr DWORD kWaitMs = 20000;

// The utility library's soft-mode exports for the test's own calls, loaded from the driver folder for
// each call as the UI library does.
class Utility {
 public:
  explicit Utility(const std::u16string& path) : module_(LoadLibraryW(path.c_str())) {}
  ~Utility() {
    if (module_) FreeLibrary(module_);
  }
  int Start(LPCWSTR printer, SOFT_ERROR_INFO* error) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD, SOFT_ERROR_INFO*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "SoftStart2W"));
    return fn ? fn(printer, 2, error) : -1;
  }
  int End(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "SoftEnd2W"));
    DWORD code = 0;
    return fn ? fn(printer, &code) : -1;
  }
  // The first status read after a soft run's exclusive session finds the printer in phase 5, where it
  // takes no new session; the read brings it back.
  int Settle(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, BYTE*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "GetKXStatusW"));
    BYTE status[8] = {};
    return fn ? fn(printer, status) : -1;
  }
  int CheckConnect(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "CheckConnectW"));
    DWORD value = 0;
    return fn ? fn(printer, &value) : -1;
  }

 private:
  HMODULE module_;
};

class DeviceTransferRoad : public MainRoad {
 protected:
  bool OptionServiceAsService() const override { return true; }
  void SetUp() override {
    MainRoad::SetUp();
    if (HasFatalFailure()) return;
    PublishServerName();
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(
        GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    utility_ = std::u16string(folder) + u"\\3\\ZPSOUUTL64A.dll";
    fs::create_directories(host(std::u16string(folder) + u"\\3"));
    fs::copy_file(UTILITY_DLL, host(utility_), fs::copy_options::overwrite_existing);
    context_ = std::make_unique<UI_CONTEXT>();
    WaitForServer();
    EmptyQueue();
  }
  void TearDown() override {
    winplat::SetTimeScale(1);
    MainRoad::TearDown();
  }

  static void PublishServerName() {
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD chars = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(computer, &chars));
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
    EXPECT_EQ(SetPrinterDataExW(h, u"DsSpooler", u"serverName", REG_SZ, reinterpret_cast<LPBYTE>(computer),
                                (chars + 1) * sizeof(WCHAR)),
              static_cast<DWORD>(ERROR_SUCCESS));
    ClosePrinter(h);
  }
  // The road keeps printed jobs (the monitor's wake-up job among them); a device session wants an empty
  // queue.
  static void EmptyQueue() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed)) << GetLastError();
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    info->Attributes &= ~PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS;
    EXPECT_TRUE(SetPrinterW(h, 2, buffer.data(), 0)) << GetLastError();
    EXPECT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PURGE)) << GetLastError();
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
      DWORD jobs = 0, got = 0;
      EnumJobsW(h, 0, 16, 1, nullptr, 0, &needed, &jobs);
      if (needed == 0) break;
      std::vector<BYTE> list(needed);
      if (EnumJobsW(h, 0, 16, 1, list.data(), needed, &got, &jobs) && jobs == 0) break;
      Sleep(50);
    }
    ClosePrinter(h);
  }
  void WaitForServer() const {
    for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
      if (Utility(utility_).CheckConnect(PrinterName()) == 1) return;
      Sleep(100);
    }
    FAIL() << "the port's request server did not answer";
  }

  // The bytes the printer took since `from` of them.
  Bytes TakenSince(size_t from) const {
    std::vector<uint8_t> all = Received().bytes;
    return from < all.size() ? Bytes(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Bytes{};
  }
  size_t TakenCount() const { return Received().bytes.size(); }
  // Whether `frames` follow one another in `taken` (with other packets between them).
  static bool InOrder(const Bytes& taken, const std::vector<Bytes>& frames) {
    auto at = taken.begin();
    for (const Bytes& f : frames) {
      at = std::search(at, taken.end(), f.begin(), f.end());
      if (at == taken.end()) return false;
      at += static_cast<std::ptrdiff_t>(f.size());
    }
    return true;
  }
  void ExpectNoSession() const {
    EXPECT_EQ(context_->deviceSessionCount, 0);
    EXPECT_EQ(context_->deviceSessionPrinter, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr) << "the utility library stayed loaded";
  }

  std::u16string utility_;
  std::unique_ptr<UI_CONTEXT> context_;
};

class DeviceTransferRoadModelA : public DeviceTransferRoad {};

TEST_F(DeviceTransferRoadModelA, BothSettingsReadAndWrittenWithThePrintersFrames) {
  size_t from = TakenCount();
  ADVANCED_SETTINGS read{-1, -1};
  ASSERT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
  EXPECT_EQ(read.halfCutDepth, 4) << "wire 3";
  EXPECT_EQ(read.autoPowerOff, 1) << "wire 4";
  ExpectNoSession();
  const Bytes queryDepth = {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D};
  const Bytes queryPowerOff = {0x1B, 0x7B, 0x05, 0x66, 0x09, 0x10, 0x7F, 0x7D};
  EXPECT_TRUE(InOrder(TakenSince(from), {queryDepth, queryPowerOff}));

  from = TakenCount();
  const ADVANCED_SETTINGS written{7, 0};
  ASSERT_EQ(SendAdvancedSettings(context_.get(), PrinterName(), &written), 0u);
  ExpectNoSession();
  const Bytes prepare = {0x1B, 0x7B, 0x03, 0x77, 0x77, 0x7D};
  const Bytes depthFrame = {'C', 'F', ';', 0x07, 0x00, ';', 0x11, 0x10, ';', 0x06, ';', 0xD8};
  const Bytes powerOffFrame = {'C', 'F', ';', 0x07, 0x00, ';', 0x09, 0x10, ';', 0x00, ';', 0xCA};
  Bytes taken = TakenSince(from);
  EXPECT_TRUE(InOrder(taken, {prepare, depthFrame, prepare, powerOffFrame}));
  EXPECT_EQ(std::count(taken.begin(), taken.end(), BYTE{'C'}), 2) << "the frame's zero is not sent, nor more frames";

  ASSERT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
  EXPECT_EQ(read.halfCutDepth, 7);
  EXPECT_EQ(read.autoPowerOff, 0);

  // Depth 0 is not sent; power-off 1 sends the byte 4.
  from = TakenCount();
  context_->advancedSettings = {0, 1};
  ASSERT_EQ(SendAdvancedSettings(context_.get(), PrinterName(), nullptr), 0u);
  taken = TakenSince(from);
  const Bytes powerOnFrame = {'C', 'F', ';', 0x07, 0x00, ';', 0x09, 0x10, ';', 0x04, ';', 0xCE};
  EXPECT_TRUE(InOrder(taken, {prepare, powerOnFrame}));
  EXPECT_EQ(std::search(taken.begin(), taken.end(), depthFrame.begin(), depthFrame.begin() + 8), taken.end());
  ASSERT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
  EXPECT_EQ(read.halfCutDepth, 7);
  EXPECT_EQ(read.autoPowerOff, 1);
}

TEST_F(DeviceTransferRoadModelA, ReadsCheckTheCallersRoom) {
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context_->settingFrames, 4113, 4113);
  BYTE value[2] = {0xEE, 0xEE};
  WORD size = 0;
  EXPECT_EQ(ReadDeviceSettings(frames, PrinterName(), &context_->deviceSessionPrinter, &context_->deviceSessionCount,
                               value, &size),
            TRANSFER_BUFFER_TOO_SMALL);
  EXPECT_EQ(value[0], 0xEE);
  ExpectNoSession();
  WORD word = 0;
  EXPECT_EQ(ReadDeviceSettingWord(frames, PrinterName(), &context_->deviceSessionPrinter,
                                  &context_->deviceSessionCount, &word),
            0u);
  EXPECT_EQ(word, 3) << "one byte read into the word";
  // An id the printer holds nothing for answers no data.
  frames = BuildSettingsPacket(&context_->settingFrames, 0x2000, 0x2000);
  size = 2;
  EXPECT_EQ(ReadDeviceSettings(frames, PrinterName(), &context_->deviceSessionPrinter, &context_->deviceSessionCount,
                               value, &size),
            0u);
  EXPECT_EQ(size, 0);
  ExpectNoSession();
}

TEST_F(DeviceTransferRoadModelA, NestedSessionsOpenThePrinterOnce) {
  HANDLE& printer = context_->deviceSessionPrinter;
  INT32& count = context_->deviceSessionCount;
  const char16_t* name = PrinterName();
  // Ending what is not open does nothing.
  EXPECT_EQ(EndDeviceSession(&printer, &count, name), 0u);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(StartDeviceSession(&printer, &count, name), 0u);
  HANDLE first = printer;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(StartDeviceSession(&printer, &count, name), 0u);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(printer, first);
  EXPECT_EQ(EndDeviceSession(&printer, &count, name), 0u);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(printer, first) << "the inner end leaves the printer open";
  SOFT_ERROR_INFO error{};
  EXPECT_EQ(Utility(utility_).Start(name, &error), 0) << "the soft mode is still held";
  EXPECT_EQ(EndDeviceSession(&printer, &count, name), 0u);
  ExpectNoSession();
  // A count without its printer.
  count = 1;
  EXPECT_EQ(EndDeviceSession(&printer, &count, name), TRANSFER_NO_PRINTER);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(EndAllDeviceSessions(&printer, &count, name), TRANSFER_NO_PRINTER);
  count = 0;
  // Three sessions ended at once.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(StartDeviceSession(&printer, &count, name), 0u);
  EXPECT_EQ(EndAllDeviceSessions(&printer, &count, name), 0u);
  ExpectNoSession();
  error = {};
  Utility(utility_).Settle(name);
  ASSERT_EQ(Utility(utility_).Start(name, &error), 1) << "the soft mode was ended";
  EXPECT_EQ(Utility(utility_).End(name), 1);
}

TEST_F(DeviceTransferRoadModelA, AStartRefusedThreeTimesPausesTwice) {
  const char16_t* name = PrinterName();
  SOFT_ERROR_INFO held{};
  ASSERT_EQ(Utility(utility_).Start(name, &held), 1) << "another holder of the soft mode";
  winplat::SetTimeScale(10);
  HANDLE& printer = context_->deviceSessionPrinter;
  INT32& count = context_->deviceSessionCount;
  ULONGLONG before = GetTickCount64();
  EXPECT_EQ(StartDeviceSession(&printer, &count, name), TRANSFER_BUSY) << "the monitor's code 31";
  ULONGLONG waited = GetTickCount64() - before;
  winplat::SetTimeScale(1);
  EXPECT_GE(waited, 1000u) << "a pause after each of the first two tries";
  ExpectNoSession();
  EXPECT_EQ(Utility(utility_).End(name), 1);
  // A read meanwhile reports the busy printer with the read's message.
  Utility(utility_).Settle(name);
  ASSERT_EQ(Utility(utility_).Start(name, &held), 1);
  winplat::SetTimeScale(10);
  ADVANCED_SETTINGS read{-1, -1};
  DWORD result = ReadAdvancedSettings(context_.get(), name, &read);
  winplat::SetTimeScale(1);
  EXPECT_EQ(result, TRANSFER_BUSY);
  EXPECT_EQ(GetTransferErrorStringId(result, FALSE), 627u);
  EXPECT_EQ(read.halfCutDepth, -1);
  EXPECT_EQ(Utility(utility_).End(name), 1);
}

TEST_F(DeviceTransferRoadModelA, WithoutThePrinterOrTheLibraryNothingIsSent) {
  HANDLE& printer = context_->deviceSessionPrinter;
  INT32& count = context_->deviceSessionCount;
  EXPECT_EQ(StartDeviceSession(&printer, &count, u"No Such Printer"), TRANSFER_PRINTER_UNAVAILABLE);
  ExpectNoSession();
  // Jobs in the queue: the printer paused with one held.
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &admin, &all));
  ASSERT_TRUE(SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PAUSE)) << GetLastError();
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"held"), nullptr, nullptr};
  ASSERT_NE(StartDocPrinterW(admin, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  EXPECT_TRUE(EndDocPrinter(admin));
  size_t from = TakenCount();
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context_->settingFrames, 4113, 4113);
  EXPECT_EQ(SendDeviceSettingByte(frames, PrinterName(), &printer, &count, 2), TRANSFER_JOBS_QUEUED);
  EXPECT_EQ(GetTransferErrorStringId(TRANSFER_JOBS_QUEUED, TRUE), 624u);
  ExpectNoSession();
  EXPECT_EQ(TakenSince(from), Bytes{});
  EXPECT_TRUE(SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_PURGE));
  EXPECT_TRUE(SetPrinterW(admin, 0, nullptr, PRINTER_CONTROL_RESUME));
  ClosePrinter(admin);
  // The library gone from the driver folder: three failed starts with no error code.
  ASSERT_TRUE(fs::remove(host(utility_)));
  winplat::SetTimeScale(10);
  BYTE wire = 0xEE;
  EXPECT_EQ(ReadDeviceSettingByte(frames, PrinterName(), &printer, &count, &wire), TRANSFER_FAILED);
  EXPECT_EQ(wire, 0xEE);
  winplat::SetTimeScale(1);
  ExpectNoSession();
  EXPECT_EQ(TakenSince(from), Bytes{});
}

}  // namespace
}  // namespace e2e_test
#endif
