// The message a printer error or a tape check gives each model, whether the job may go on after it,
// and the messages that mean the printer cannot be reached on each kind of port.
#include <gtest/gtest.h>

#include "driver/common/model.h"
#include "langmon/message_ids.h"
#include "langmon/message_mapping.h"
#include "langmon/port_io.h"
#include "langmon/status_protocol.h"
#include "test_port.h"
#include "testkit/strings.h"

namespace {

using lmtest::TestPort;
namespace st = status;

using MODEL_SUITE(PrinterErrorToMessageId) = lmtest::LmTest;
using MODEL_SUITE(TapeCheckMessageId) = lmtest::LmTest;
using MODEL_SUITE(StatusToErrorMessage) = lmtest::LmTest;
using MODEL_SUITE(PortKinds) = lmtest::LmTest;
using MODEL_SUITE(IsPrinterUnreachable) = lmtest::LmTest;

// One port in one state serves all the rows, so only the code varies. Column a applies when
// kModelA is set, b otherwise. Codes without a message of their own, such as 0, 64, 69 and 255,
// give the catch-all 4049 or 4050. In column b, 4050 also covers codes that a tells apart.
TEST_F(MODEL_SUITE(PrinterErrorToMessageId), MapsEveryCodeForTheModel) {
  struct {
    BYTE code;
    DWORD a, b;
  } rows[] = {
      {1, 4010, 4011},  {6, 4013, 4013},  {21, 4014, 4014}, {32, 4019, 4019}, {33, 4017, 4017}, {34, 4018, 4018},
      {35, 4020, 4020}, {92, 4020, 4050}, {36, 4031, 4031}, {48, 4015, 4016}, {66, 4023, 4023}, {67, 4025, 4025},
      {68, 4021, 4050}, {80, 4203, 4050}, {81, 4204, 4050}, {82, 4205, 4050}, {83, 4206, 4050}, {84, 4207, 4050},
      {85, 4209, 4050}, {86, 4211, 4050}, {87, 4208, 4050}, {88, 4201, 4050}, {89, 4202, 4050}, {94, 4213, 4050},
      {95, 4214, 4050}, {96, 4212, 4050}, {0, 4049, 4050},  {64, 4049, 4050}, {69, 4049, 4050}, {255, 4049, 4050},
  };
  TestPort port;
  // Code 6 depends on these two fields: with width 0xFF or the type unread, column a would be 7007
  // instead of 4013.
  port.SetStatus({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  for (const auto& r : rows)
    EXPECT_EQ(PrinterErrorToMessageId(port.get(), r.code), kModelA ? r.a : r.b) << "code " << int(r.code);
}

// In column a, two codes also depend on the port record. Code 84 becomes 4215 when WinderMode is 2
// and LastPhase is 32 together; mode 2 with phase 0, or mode 1 with phase 32, leaves 4207. Code 6
// stays 4013 for width 0 as long as the type was read. Column b ignores all of this.
TEST_F(MODEL_SUITE(PrinterErrorToMessageId), NoCartridgeAndWinderCoverReadTheirCircumstances) {
  struct {
    const char* what;
    BYTE width, typeRead;
    DWORD winderMode;
    BYTE lastPhase;
    BYTE code;
    DWORD a, b;
  } rows[] = {
      {"no tape", 0, 1, 0, 0, 6, 4013, 4013},
      {"unknown cartridge", 0xFF, 1, 0, 0, 6, 7007, 4013},
      {"type unread", 0, 0, 0, 0, 6, 7007, 4013},
      {"winder cover", 5, 1, 0, 0, 84, 4207, 4050},
      {"winder attached, idle", 5, 1, 2, 0, 84, 4207, 4050},
      {"winder attached, stopped in a run", 5, 1, 2, 32, 84, 4215, 4050},
      {"winder asked for only", 5, 1, 1, 32, 84, 4207, 4050},
  };
  for (const auto& r : rows) {
    TestPort port;
    port.SetStatus({{st::kWidthCode, r.width}, {st::kTapeTypeRead, r.typeRead}});
    port->WinderMode = r.winderMode;
    port->LastPhase = r.lastPhase;
    EXPECT_EQ(PrinterErrorToMessageId(port.get(), r.code), kModelA ? r.a : r.b) << r.what;
  }
}

// An answer of 0 means that the check has no message. 23 is a gap inside the range, and 15 and 25
// lie just outside it.
TEST_F(MODEL_SUITE(TapeCheckMessageId), MapsTheChecksTheModelKnows) {
  struct {
    DWORD check, a, b;
  } rows[] = {{16, 7001, 7001}, {17, 7002, 7002}, {18, 7003, 7003}, {19, 7004, 7004}, {20, 7005, 0}, {21, 7006, 0},
              {22, 4193, 0},    {24, 7007, 0},    {23, 0, 0},       {0, 0, 0},        {15, 0, 0},    {25, 0, 0}};
  for (const auto& r : rows) EXPECT_EQ(TapeCheckMessageId(r.check), kModelA ? r.a : r.b) << "check " << r.check;
}

// The code's message and the check's compete by rank, and the return value goes with the winner.
// Code 66 with check 20: column a stores 7005 and goes on, while in column b check 20 has no
// message, so 4023 stands and the job stops. Where neither wins, the job goes on.
TEST_F(MODEL_SUITE(StatusToErrorMessage), StoresTheMessageAndAnswersWhetherTheJobGoesOn) {
  // Planted before each call and equal to no id in the rows, so finding it afterwards proves that
  // nothing was stored, not even 0.
  constexpr DWORD kKept = 99;
  struct {
    const char* what;
    BYTE code;
    DWORD check;
    DWORD idA;
    bool goesOnA;
    DWORD idB;
    bool goesOnB;
  } rows[] = {
      {"label position continues", 67, 0, 4025, true, 4025, true},
      {"cover open stops", 33, 0, 4017, false, 4017, false},
      {"no error", 0, 0, kKept, true, kKept, true},
      {"an unlisted code", 70, 0, kKept, true, kKept, true},
      {"cleaning tape on a ready printer", 0, 19, 7004, true, 7004, true},
      {"cover open outranks the cleaning tape", 33, 19, 4017, false, 4017, false},
      {"the cleaning tape outranks tape end", 66, 19, 7004, true, 7004, true},
      {"no cartridge itself is not below no cartridge", 6, 16, 4013, false, 4013, false},
      {"tape cut off outranks switched off", 35, 17, 7002, true, 7002, true},
      {"long tape wanted on a ready printer", 0, 20, 7005, true, kKept, true},
      {"remaining tape unread is not below itself", 89, 20, 4202, false, 4050, false},
      {"tape end ranks below remaining tape unread", 66, 20, 7005, true, 4023, false},
      {"88 ranks above 89", 88, 20, 4201, false, 4050, false},
      {"a check with no rival changes nothing", 70, 21, kKept, true, kKept, true},
  };
  for (const auto& r : rows) {
    TestPort port;
    port.SetStatus({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
    port->ErrorMessageId = kKept;
    BOOL goesOn = StatusToErrorMessage(port.get(), r.code, r.check);
    EXPECT_EQ(port->ErrorMessageId, kModelA ? r.idA : r.idB) << r.what;
    EXPECT_EQ(goesOn != FALSE, kModelA ? r.goesOnA : r.goesOnB) << r.what;
  }
}

// A name that matches no prefix gets the same ids as USB001, so the ids only set BT and BLE ports
// apart from the rest. BLE1 must not pass for a BT port, although both take the same messages.
TEST_F(MODEL_SUITE(PortKinds), PickTheMessagesByTheCaseSensitivePrefix) {
  struct {
    const char16_t* name;
    bool usb, bt, ble;
    DWORD readA, readB, connectA, connectB;
  } rows[] = {
      {u"USB001", true, false, false, 1306, 1307, 1100, 1101},
      {u"TCP_192.168.0.20", false, false, false, 1306, 1307, 1100, 1101},
      {u"BT1", false, true, false, 1318, 1318, 1102, 1102},
      {u"BLE1", false, false, true, 1318, 1318, 1102, 1102},
      {u"usb001", false, false, false, 1306, 1307, 1100, 1101},
      {u"bt1", false, false, false, 1306, 1307, 1100, 1101},
  };
  for (const auto& r : rows) {
    TestPort port(r.name);
    std::string what = testkit::u8(r.name);
    EXPECT_EQ(IsUsbPort(port.get()) != FALSE, r.usb) << what;
    EXPECT_EQ(IsBtPort(port.get()) != FALSE, r.bt) << what;
    EXPECT_EQ(IsBlePort(port.get()) != FALSE, r.ble) << what;
    EXPECT_EQ(StatusReadErrorId(port.get()), kModelA ? r.readA : r.readB) << what;
    EXPECT_EQ(NotConnectedErrorId(port.get()), kModelA ? r.connectA : r.connectB) << what;
  }
}

// Two ways lead to yes: the stored message id or, on BT and BLE ports, the status code. Ids 1303,
// 1318 and 1102 count in both columns; 1306 and 1100 count only in a, 1307 and 1101 only in b,
// matching the ids each model gives in the port kinds test.
TEST_F(MODEL_SUITE(IsPrinterUnreachable), FollowsTheMessageAndOnBluetoothTheCode) {
  struct {
    const char16_t* name;
    BYTE lastError;
    DWORD id;
    BYTE code;
    bool a, b;
  } rows[] = {
      {u"USB001", 0, 1303, 0, true, true},    {u"USB001", 0, 1306, 0, true, false},
      {u"USB001", 0, 1307, 0, false, true},   {u"USB001", 0, 1318, 0, true, true},
      {u"USB001", 0, 1100, 0, true, false},   {u"USB001", 0, 1101, 0, false, true},
      {u"USB001", 0, 1102, 0, true, true},    {u"USB001", 0, 1305, 0, false, false},
      {u"USB001", 33, 1303, 0, false, false}, {u"USB001", 0, 0, 35, false, false},
      {u"TCP_1", 0, 0, 92, false, false},     {u"BT1", 0, 0, 35, true, true},
      {u"BT1", 0, 0, 92, true, false},        {u"BLE1", 0, 0, 92, true, false},
      {u"BLE1", 0, 0, 35, true, true},        {u"BT1", 33, 4017, 35, true, true},
      {u"BT1", 0, 0, 33, false, false},
  };
  for (const auto& r : rows) {
    TestPort port(r.name);
    // A non-zero LastError rules out the way by id: 1303 on USB001 is yes with 0 and no with 33.
    // It does not rule out the way by code, since BT1 with 33 and code 35 is still yes.
    port->LastError = r.lastError;
    port->ErrorMessageId = r.id;
    port.SetStatus({{st::kError, r.code}});
    EXPECT_EQ(IsPrinterUnreachable(port.get()) != FALSE, kModelA ? r.a : r.b)
        << testkit::u8(r.name) << " last error " << int(r.lastError) << " id " << r.id << " code " << int(r.code);
  }
}

}  // namespace
