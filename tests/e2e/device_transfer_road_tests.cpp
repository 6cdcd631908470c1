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
#include "ui_device_road.h"

#if defined(ORBELL_MODEL_A)
namespace fs = std::filesystem;

namespace e2e_test {
namespace {

// Adds nothing to UiDeviceRoad but the suite's name. googletest builds a new fixture object for
// each test, so a test may not count on settings or sessions that another one left behind.
class DeviceTransferRoadModelA : public UiDeviceRoad {};

// Each setting makes a round trip: read from the printer, written, read again. The wire value
// differs from the setting: depth 4 is wire 3, so the value sent is the depth less one, while auto
// power-off 1 is wire 4 and 0 is wire 0.
TEST_F(DeviceTransferRoadModelA, BothSettingsReadAndWrittenWithThePrintersFrames) {
  size_t from = TakenCount();
  // -1 is neither setting's value here, so a field the read left unfilled would show.
  ADVANCED_SETTINGS read{-1, -1};
  ASSERT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
  EXPECT_EQ(read.halfCutDepth, 4) << "wire 3";
  EXPECT_EQ(read.autoPowerOff, 1) << "wire 4";
  ExpectNoSession();
  // After ESC and '{' comes the count of the bytes that follow, then command 0x66, the setting's
  // id low byte first, the sum of command and id, and '}'. For the depth, 0x66 + 0x11 + 0x10 =
  // 0x87.
  const Bytes queryDepth = {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D};
  const Bytes queryPowerOff = {0x1B, 0x7B, 0x05, 0x66, 0x09, 0x10, 0x7F, 0x7D};
  EXPECT_TRUE(InOrder(TakenSince(from), {queryDepth, queryPowerOff}));

  from = TakenCount();
  const ADVANCED_SETTINGS written{7, 0};
  ASSERT_EQ(SendAdvancedSettings(context_.get(), PrinterName(), &written), 0u);
  ExpectNoSession();
  const Bytes prepare = {0x1B, 0x7B, 0x03, 0x77, 0x77, 0x7D};
  // The 7 counts the bytes after 07 00, and the last byte is the sum of the six before it: three
  // ';' of 0x3B, then 0x11, 0x10 and 0x06 make 0xD8. The 0x06 is depth 7 less one.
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
  // With a null settings pointer the send takes its values from the context, so they have to be
  // set there first.
  context_->advancedSettings = {0, 1};
  ASSERT_EQ(SendAdvancedSettings(context_.get(), PrinterName(), nullptr), 0u);
  taken = TakenSince(from);
  const Bytes powerOnFrame = {'C', 'F', ';', 0x07, 0x00, ';', 0x09, 0x10, ';', 0x04, ';', 0xCE};
  EXPECT_TRUE(InOrder(taken, {prepare, powerOnFrame}));
  // The first eight bytes end with the id, so this finds a depth frame whatever value it carries.
  EXPECT_EQ(std::search(taken.begin(), taken.end(), depthFrame.begin(), depthFrame.begin() + 8), taken.end());
  ASSERT_EQ(ReadAdvancedSettings(context_.get(), PrinterName(), &read), 0u);
  EXPECT_EQ(read.halfCutDepth, 7);
  EXPECT_EQ(read.autoPowerOff, 1);
}

TEST_F(DeviceTransferRoadModelA, ReadsCheckTheCallersRoom) {
  // 4113 is 0x1011, the id sent as 11 10 in the frames above.
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context_->settingFrames, 4113, 4113);
  BYTE value[2] = {0xEE, 0xEE};
  // size holds the room on the way in and the bytes read on the way out; with no room the call is
  // refused and value stays as it was.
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
  // Two bytes of room, so the zero afterwards is the answer's length and not a refusal.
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
  // A failed end leaves the count as it was.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(EndAllDeviceSessions(&printer, &count, name), TRANSFER_NO_PRINTER);
  // Cleared by hand so that the three starts below count from zero.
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
  // Both readings are taken before the scale goes back, so that they come from the same clock.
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
  // FALSE asks for a read's message; the queue test passes TRUE for a send.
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
  HoldAJob();
  // Set once and kept: the last check of the test still counts from here, so it covers both the
  // queued job and the missing library.
  size_t from = TakenCount();
  DEVICE_SETTING_FRAMES* frames = BuildSettingsPacket(&context_->settingFrames, 4113, 4113);
  EXPECT_EQ(SendDeviceSettingByte(frames, PrinterName(), &printer, &count, 2), TRANSFER_JOBS_QUEUED);
  EXPECT_EQ(GetTransferErrorStringId(TRANSFER_JOBS_QUEUED, TRUE), 624u);
  ExpectNoSession();
  EXPECT_EQ(TakenSince(from), Bytes{});
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &admin, &all));
  // The purge comes first: resumed with the job still queued, the printer would be sent its bytes
  // and the last check would fail.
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
