// Soft mode: the mode packets, the device commands and their answers in both answer modes, on the
// printer and through the device channel's read.
#include <gtest/gtest.h>

#include "printer/printer_service.h"
#include "printer/sim_printer.h"
#include "test_stream.h"

namespace {

using sim::Model;
using sim::SimPrinter;
using sim_test::Bytes;

const Bytes kMode1Start = {0x1B, 0x7B, 0x04, 0x4A, 0x01, 0x4B, 0x7D};
const Bytes kMode1End = {0x1B, 0x7B, 0x04, 0x4A, 0x00, 0x4A, 0x7D};
const Bytes kMode2Start = {0x1B, 0x7B, 0x04, 0x55, 0x01, 0x56, 0x7D};
const Bytes kMode2End = {0x1B, 0x7B, 0x04, 0x55, 0x00, 0x55, 0x7D};
// "f" for the half-cut depth 0x1011, the auto power-off 0x1009 and the setting memory 0xFFFF.
const Bytes kQueryDepth = {0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x87, 0x7D};
const Bytes kQueryPowerOff = {0x1B, 0x7B, 0x05, 0x66, 0x09, 0x10, 0x7F, 0x7D};
const Bytes kQueryMemory = {0x1B, 0x7B, 0x05, 0x66, 0xFF, 0xFF, 0x64, 0x7D};
const Bytes kPrepare = {0x1B, 0x7B, 0x03, 0x77, 0x77, 0x7D};
// Auto power-off set to 0: "CF;" 07 00 ";" 09 10 ";" 00 ";" sum 3B+09+10+3B+00+3B = CA.
const Bytes kSetPowerOffOff = {0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x00, 0x3B, 0xCA};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) sim_test::Append(out, p);
  return out;
}

struct SoftCase {
  const char* name;
  Bytes sent;
  Bytes answer;
};

const SoftCase kSoftCases[] = {
    {"mode 2 query", Join({kMode2Start, kQueryDepth, kMode2End}),
     {0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x11, 0x10, 0x3B, 0x03, 0x3B, 0xD5}},
    {"mode 2 prepare, set, query", Join({kMode2Start, kPrepare, kSetPowerOffOff, kQueryPowerOff, kMode2End}),
     {0x43, 0x52, 0x3B, 0x08, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x00, 0x00, 0x3B, 0xCA,
      0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x00, 0x3B, 0xCA}},
    {"mode 2 set without prepare is refused", Join({kMode2Start, kSetPowerOffOff, kQueryPowerOff, kMode2End}),
     {0x43, 0x52, 0x3B, 0x08, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x01, 0x00, 0x3B, 0xCB,
      0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x04, 0x3B, 0xCE}},
    {"mode 1 query", Join({kMode1Start, kQueryDepth, kMode1End}),
     {0x43, 0x46, 0x3B, 0x11, 0x10, 0x00, 0x01, 0x3B, 0x00, 0x00, 0x3B, 0x03, 0x3B, 0x00, 0x00, 0x00, 0x03}},
    {"mode 1 prepare and set answer heads alone", Join({kMode1Start, kPrepare, kSetPowerOffOff, kMode1End}),
     {0x43, 0x52, 0x3B, 0x00, 0x00, 0x00, 0x00, 0x3B, 0x00, 0x00, 0x3B,
      0x43, 0x52, 0x3B, 0x09, 0x10, 0x00, 0x00, 0x3B, 0x00, 0x00, 0x3B}},
};

class SoftRoundTrip : public testing::TestWithParam<SoftCase> {};

TEST_P(SoftRoundTrip, AnswersOfTheDeviceCommands) {
  const SoftCase& c = GetParam();
  SimPrinter printer(Model::kA);
  ASSERT_EQ(printer.Receive(c.sent), c.sent.size()) << c.name;
  EXPECT_EQ(printer.TakeAnswers(), c.answer) << c.name;
  EXPECT_EQ(printer.softMode(), 0) << c.name;
  EXPECT_EQ(printer.error(), 0) << c.name;
  EXPECT_TRUE(printer.labels().empty()) << c.name;
  // Out of soft mode the printer takes print data again.
  Bytes job = sim_test::TwoLabelJob(Model::kA);
  EXPECT_EQ(printer.Receive(job), job.size()) << c.name;
  EXPECT_EQ(printer.labels().size(), 2u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Commands, SoftRoundTrip, testing::ValuesIn(kSoftCases));

TEST(SoftMode, TheModePacketsDoNotStartAJob) {
  SimPrinter printer(Model::kA);
  ASSERT_EQ(printer.Receive(kMode1Start), kMode1Start.size());
  EXPECT_EQ(printer.softMode(), 1);
  EXPECT_EQ(printer.StatusBlock()[1], 0);
  ASSERT_EQ(printer.Receive(kMode1End), kMode1End.size());
  ASSERT_EQ(printer.Receive(kMode2Start), kMode2Start.size());
  EXPECT_EQ(printer.softMode(), 2);
  EXPECT_EQ(printer.StatusBlock()[1], 0);
}

TEST(SoftMode, AnUnreadableCommandIsADataErrorUntilASoftReset) {
  for (const Bytes& bad : {Bytes{0x58}, Bytes{0x1B, 0x2E}, Bytes{0x1B, 0x7B, 0x05, 0x66, 0x11, 0x10, 0x88, 0x7D},
                           Bytes{0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x09, 0x10, 0x3B, 0x00, 0x3B, 0xCB},
                           Bytes{0x43, 0x46, 0x3B, 0xFF, 0xFF}, Bytes{0x1B, 0x7B, 0x05, 0x40, 0x00, 0x00, 0x40, 0x7D}}) {
    SimPrinter printer(Model::kB);
    ASSERT_EQ(printer.Receive(Join({kMode2Start, bad})), kMode2Start.size() + bad.size());
    EXPECT_EQ(printer.softMode(), 0);
    auto b = printer.StatusBlock();
    EXPECT_EQ(b[2], 64);
    EXPECT_EQ(b[14], 64);
    EXPECT_TRUE(printer.TakeAnswers().empty());
    printer.SoftReset();
    EXPECT_EQ(printer.StatusBlock()[2], 0);
  }
}

TEST(SoftMode, ASoftResetEndsSoftMode) {
  SimPrinter printer(Model::kA);
  ASSERT_EQ(printer.Receive(kMode2Start), kMode2Start.size());
  printer.SoftReset();
  EXPECT_EQ(printer.softMode(), 0);
  Bytes job = sim_test::TwoLabelJob(Model::kA);
  EXPECT_EQ(printer.Receive(job), job.size());
  EXPECT_EQ(printer.labels().size(), 2u);
}

Bytes Payload(const Bytes& reply) { return Bytes(reply.begin() + sim::kFrameHeaderSize, reply.end()); }

Bytes ReadBack(sim::PrinterService& service, int connection, uint32_t most) {
  Bytes reply = service.Handle(connection, {sim::frame::kRead, sim::DwordPayload(most)});
  EXPECT_EQ(reply[0], 'r');
  return Payload(reply);
}

// The setting memory, 6000 bytes of i mod 256, whose sum is 23 x 32640 + 6216 = 756936 = 00 0B 8C C8.
Bytes Memory() {
  Bytes m(6000);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i);
  return m;
}

TEST(SoftMode, AnswersLongerThan4096BytesAreReadBackInPieces) {
  struct LongCase {
    Bytes start, end, head, tail;
  };
  const LongCase cases[] = {
      // Mode 1: the length 6000 = 17 70 big-endian at 5-6, then 6000 + 5 bytes.
      {kMode1Start, kMode1End, {0x43, 0x46, 0x3B, 0xFF, 0xFF, 0x17, 0x70, 0x3B, 0x00, 0x00, 0x3B},
       {0x3B, 0x00, 0x0B, 0x8C, 0xC8}},
      // Mode 2: the length 6006 = 76 17 little-endian at 3-4, then that many bytes; the frame sum is
      // 3B+FF+FF+3B (low byte 74) + 756936 (C8) + 3B, low byte 77.
      {kMode2Start, kMode2End, {0x43, 0x46, 0x3B, 0x76, 0x17, 0x3B, 0xFF, 0xFF, 0x3B}, {0x3B, 0x77}},
  };
  for (const LongCase& c : cases) {
    sim::PrinterService service({});
    int connection = service.Connect();
    Bytes sent = Join({c.start, kQueryMemory, c.end});
    Bytes taken = Payload(service.Handle(connection, {sim::frame::kData, sent}));
    EXPECT_EQ(taken, sim::DwordPayload(static_cast<uint32_t>(sent.size())));
    Bytes first = ReadBack(service, connection, 4096);
    ASSERT_EQ(first.size(), 4096u);
    Bytes answer = first;
    sim_test::Append(answer, ReadBack(service, connection, 4096));
    EXPECT_TRUE(ReadBack(service, connection, 4096).empty());
    Bytes expected = Join({c.head, Memory(), c.tail});
    ASSERT_GT(expected.size(), 4096u);
    EXPECT_EQ(answer, expected);
  }
}

}  // namespace
