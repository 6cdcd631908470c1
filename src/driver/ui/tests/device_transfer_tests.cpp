// The frames of a device-settings transfer as the printer reads them, the checks of what it answers, and
// the page's values of the two advanced settings against the printer's wire values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
namespace uitest {
namespace {

using Bytes = std::vector<BYTE>;

// Copies a run of frame bytes into a vector, so that EXPECT_EQ compares whole ranges and prints
// both sides when they differ.
Bytes Of(const BYTE* p, size_t n) { return Bytes(p, p + n); }

DEVICE_SETTING_FRAMES Frames(WORD id) {
  DEVICE_SETTING_FRAMES f;
  // The frames start as 0xEE, so a zero found later was written by BuildSettingsPacket and is not
  // left over from a clean buffer.
  std::memset(&f, 0xEE, sizeof f);
  EXPECT_EQ(BuildSettingsPacket(&f, id, id), &f);
  return f;
}

// Takes two settings through every frame of a transfer and compares them byte by byte. The query's
// sum covers 0x66 and the id: for 4113 (0x1011, low byte first) 66 + 11 + 10 = 87. The other
// frames add three ';' and what lies between them: the acknowledgement B1 + 11 + 10 = D2, the
// setting with data 02 gives D4.
TEST(DeviceSettingFrames, EachSettingsFramesAreThePrintersBytes) {
  struct Case {
    WORD id;
    Bytes query, ack;
    BYTE data;
    Bytes setting;  // with the zero that follows it in its buffer
  } const cases[] = {
      {4113,
       {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D},
       {'C', 'R', ';', 0x08, 0x00, ';', 0x11, 0x10, ';', 0x00, 0x00, ';', 0xD2},
       2,
       {'C', 'F', ';', 0x07, 0x00, ';', 0x11, 0x10, ';', 0x02, ';', 0xD4, 0x00}},
      {4105,
       {0x1B, 0x7B, 0x05, 0x66, 0x09, 0x10, 0x7F, 0x7D},
       {'C', 'R', ';', 0x08, 0x00, ';', 0x09, 0x10, ';', 0x00, 0x00, ';', 0xCA},
       4,
       {'C', 'F', ';', 0x07, 0x00, ';', 0x09, 0x10, ';', 0x04, ';', 0xCE, 0x00}},
  };
  // One expected frame serves both cases, because the prepare command carries no setting id.
  const Bytes prepare = {0x1B, 0x7B, 0x03, 0x77, 0x77, 0x7D};
  for (const Case& c : cases) {
    DEVICE_SETTING_FRAMES f = Frames(c.id);
    EXPECT_EQ(Of(f.query, 8), c.query) << c.id;
    EXPECT_EQ(Of(f.query + 8, 248), Bytes(248, 0)) << c.id;
    EXPECT_EQ(Of(f.acknowledgement, 13), c.ack) << c.id;
    EXPECT_EQ(Of(f.prepare, 6), prepare) << c.id;
    EXPECT_EQ(Of(f.prepare + 6, 250), Bytes(250, 0)) << c.id;
    const Bytes head = {'C', 'F', ';'};
    EXPECT_EQ(Of(f.replyHead, 3), head) << c.id;
    // Bytes 3 and 4 are skipped: they hold the length, which depends on the reply's data. The id
    // after them must be the one the query sent, at its offsets 4 and 5.
    EXPECT_EQ(Of(f.replyHead + 5, 4), Bytes({';', c.query[4], c.query[5], ';'})) << c.id;
    ASSERT_TRUE(CompleteSettingFrame(&f, &c.data, 1)) << c.id;
    // A frame has 11 bytes around its data, so one data byte makes 12. The length field counts
    // only what follows it, 6 + 1 = 7.
    EXPECT_EQ(SettingFrameLength(1), 12u);
    EXPECT_EQ(Of(f.settingFrame, 13), c.setting) << c.id;
  }
  EXPECT_EQ(BuildSettingsPacket(nullptr, 4113, 4113), nullptr);
}

TEST(DeviceSettingFrames, ASettingFrameMustLeaveRoomForItsZero) {
  DEVICE_SETTING_FRAMES f = Frames(4113);
  // 245 data bytes would make a frame of 11 + 245 = 256 and fill the buffer to its last byte. With
  // 244 the frame ends at index 254 and the zero fits at 255.
  Bytes data(245, 0x01);
  // The whole structure is compared after the refusal, so even a partly written header or length
  // would show.
  const DEVICE_SETTING_FRAMES before = f;
  EXPECT_FALSE(CompleteSettingFrame(&f, data.data(), 245));
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0) << "nothing written";
  ASSERT_TRUE(CompleteSettingFrame(&f, data.data(), 244));
  // L = 250 (FA 00); sum = 3 x ';' (B1) + 11 + 10 + 244 x 01 (F4): 0x1C6.
  EXPECT_EQ(f.settingFrame[3], 0xFA);
  EXPECT_EQ(f.settingFrame[4], 0x00);
  EXPECT_EQ(f.settingFrame[253], ';');
  EXPECT_EQ(f.settingFrame[254], 0xC6);
  EXPECT_EQ(f.settingFrame[255], 0x00);
}

// A reply of setting 4113 with its checksum worked out: 3 x ';' (B1) + the id (11 10) + the data.
Bytes Reply(WORD length, const Bytes& data, BYTE idLow = 0x11) {
  Bytes r = {'C', 'F', ';', BYTE(length & 0xFF), BYTE(length >> 8), ';', idLow, 0x10, ';'};
  // The head and the length stay out of the sum. A test can therefore change either of them
  // afterwards and still have a reply whose checksum is right.
  unsigned sum = 0xB1 + idLow + 0x10;
  for (BYTE b : data) r.push_back(b), sum += b;
  r.push_back(';');
  r.push_back(BYTE(sum));
  return r;
}

// Each refused reply is wrong in a chosen place, and a refusal must leave both the caller's bytes
// and the caller's size as they were. The wrong id is built through Reply, so its checksum fits
// and only the id can be the reason.
TEST(DeviceSettingFrames, RepliesAreTakenOnlyWhenTheyMatchTheQuery) {
  struct Case {
    const char* what;
    Bytes reply;
    DWORD returned;  // 0: the reply's own size
    WORD size;
    DWORD result;
    Bytes value;  // what the caller's 4 bytes hold afterwards
  };
  const Bytes untouched(4, 0xEE);
  Bytes wrongHead = Reply(7, {0x02});
  wrongHead[1] = 'R';
  Bytes badSum = Reply(7, {0x02});
  badSum.back() ^= 1;
  Bytes lengthFive = Reply(7, {0x02});
  lengthFive[3] = 5;
  // L counts 6 bytes besides the data, so 252 means 246. The bytes built here are 9 + 245 + 2 =
  // 256, exactly the size of the area they are copied into.
  Bytes n246 = Reply(252, Bytes(245, 0x01));  // L says 246 data bytes; the area holds 245 of them
  n246.resize(256);
  const Case cases[] = {
      {"one byte, L = 7", Reply(7, {0x02}), 0, 4, 0, {0x02, 0xEE, 0xEE, 0xEE}},
      {"no data, L = 6", Reply(6, {}), 0, 0, 0, untouched},
      {"245 bytes fill the area", Reply(251, Bytes(245, 0x03)), 0, 245, 0, {0x03, 0x03, 0x03, 0x03}},
      {"L = 5", lengthFive, 0, 4, TRANSFER_BAD_REPLY, untouched},
      {"wrong head", wrongHead, 0, 4, TRANSFER_BAD_REPLY, untouched},
      {"wrong id", Reply(7, {0x02}, 0x09), 0, 4, TRANSFER_BAD_REPLY, untouched},
      {"n = 246", n246, 256, 250, TRANSFER_BAD_REPLY, untouched},
      {"bad checksum", badSum, 0, 4, TRANSFER_BAD_REPLY, untouched},
      {"caller's size too small", Reply(8, {0x02, 0x05}), 0, 1, TRANSFER_BUFFER_TOO_SMALL, untouched},
      {"returned size short of L + 5", Reply(7, {0x02}), 11, 4, TRANSFER_BAD_REPLY, untouched},
      {"nothing returned", Reply(7, {0x02}), 4, 4, TRANSFER_BAD_REPLY, untouched},
  };
  const DEVICE_SETTING_FRAMES f = Frames(4113);
  for (const Case& c : cases) {
    Bytes area(256, 0);
    std::copy(c.reply.begin(), c.reply.end(), area.begin());
    // Larger than any size in the table, so the case with a size of 250 is not refused for want of
    // room at the caller.
    Bytes value(250, 0xEE);
    WORD size = c.size;
    DWORD returned = c.returned ? c.returned : static_cast<DWORD>(c.reply.size());
    EXPECT_EQ(TakeSettingReply(f, area.data(), returned, value.data(), &size), c.result) << c.what;
    EXPECT_EQ(Of(value.data(), 4), c.value) << c.what;
    // On success the size changes from the room offered to the bytes delivered: a 12-byte reply
    // turns 4 into 12 - 11 = 1. On failure it keeps the caller's number.
    WORD expectedSize = c.result ? c.size : static_cast<WORD>(c.reply.size() - 11);
    EXPECT_EQ(size, expectedSize) << c.what;
  }
  Bytes area = Reply(7, {0x02});
  WORD size = 1;
  EXPECT_EQ(TakeSettingReply(f, area.data(), 12, nullptr, &size), TRANSFER_BAD_ARGUMENT) << "no place for the value";
}

TEST(DeviceSettingFrames, AcknowledgementsCompareLengthIdAndStatusOnly) {
  const Bytes good = {'C', 'R', ';', 0x08, 0x00, ';', 0x09, 0x10, ';', 0x00, 0x00, ';', 0xCA};
  // Changes one byte of a good acknowledgement and leaves the checksum alone. Offsets 3 and 4 are
  // the length, 6 and 7 the id, 9 and 10 the status, whose high byte counts too: 0x100 is a
  // refusal just like 1.
  auto with = [&](size_t at, BYTE b) {
    Bytes r = good;
    r[at] = b;
    return r;
  };
  struct Case {
    const char* what;
    Bytes reply;
    DWORD returned;
    DWORD result;
  } const cases[] = {
      {"accepted", good, 13, 0},
      {"another head and checksum", with(12, 0x00), 13, 0},
      {"head of a reply", with(1, 'F'), 13, 0},
      {"length 7", with(3, 0x07), 13, TRANSFER_BAD_REPLY},
      {"length high byte", with(4, 0x01), 13, TRANSFER_BAD_REPLY},
      {"other setting's id", with(6, 0x11), 13, TRANSFER_BAD_REPLY},
      {"refused, status 1", with(9, 0x01), 13, TRANSFER_REJECTED},
      {"refused, status 0x100", with(10, 0x01), 13, TRANSFER_REJECTED},
      {"frame cut short", good, 12, TRANSFER_BAD_REPLY},
  };
  const DEVICE_SETTING_FRAMES f = Frames(4105);
  for (const Case& c : cases) {
    Bytes area(256, 0);
    std::copy(c.reply.begin(), c.reply.end(), area.begin());
    EXPECT_EQ(CheckAcknowledgement(f, area.data(), c.returned), c.result) << c.what;
  }
}

TEST(AdvancedSettings, PageValuesAgainstWireValues) {
  struct FromWire {
    BYTE wire;
    // Depth is the wire value plus one up to wire 6, and larger bytes fall back to depth 1.
    // Power-off is 1 for wire 4 alone and 0 for the other bytes tried.
    INT32 depth, powerOff;
  } const read[] = {{0, 1, 0}, {1, 2, 0}, {3, 4, 0}, {4, 5, 1}, {6, 7, 0}, {7, 1, 0}, {200, 1, 0}, {255, 1, 0}};
  for (const FromWire& r : read) {
    EXPECT_EQ(HalfCutDepthFromWire(r.wire), r.depth) << int(r.wire);
    EXPECT_EQ(AutoPowerOffFromWire(r.wire), r.powerOff) << int(r.wire);
  }
  struct ToWire {
    INT32 value;
    bool depthSent;
    BYTE depthWire;
    bool powerSent;
    // The way back is narrower: depths 1 to 7 go out as 0 to 6, and power-off knows only 0 as 0
    // and 1 as 4. Anything else is refused and must leave the byte at 0xEE.
    BYTE powerWire;
  } const sent[] = {{0, false, 0, true, 0}, {1, true, 0, true, 4}, {2, true, 1, false, 0},
                    {7, true, 6, false, 0}, {8, false, 0, false, 0}, {-1, false, 0, false, 0}};
  for (const ToWire& s : sent) {
    BYTE wire = 0xEE;
    EXPECT_EQ(HalfCutDepthToWire(s.value, &wire), s.depthSent) << s.value;
    EXPECT_EQ(wire, s.depthSent ? s.depthWire : BYTE{0xEE}) << s.value;
    wire = 0xEE;
    EXPECT_EQ(AutoPowerOffToWire(s.value, &wire), s.powerSent) << s.value;
    EXPECT_EQ(wire, s.powerSent ? s.powerWire : BYTE{0xEE}) << s.value;
  }
}

TEST(TransferMessages, EachResultHasItsMessage) {
  struct Case {
    DWORD code;
    // Success has no message in either direction. Code 11 has its own text when sending but shares
    // 628 with the general failures when reading, so the two columns can't be derived from each
    // other by a fixed offset.
    UINT sending, reading;
  } const cases[] = {{0, 0, 0},       {2, 625, 628},  {3, 625, 628},  {4, 624, 627}, {5, 625, 628},
                     {7, 624, 627},   {8, 625, 628},  {9, 625, 628},  {10, 625, 628}, {11, 626, 628}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetTransferErrorStringId(c.code, TRUE), c.sending) << c.code;
    EXPECT_EQ(GetTransferErrorStringId(c.code, FALSE), c.reading) << c.code;
  }
}

}  // namespace
}  // namespace uitest
#endif
