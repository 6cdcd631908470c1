// The printer's connections: the exclusive session (take, refuse, query, release and phase 5), the phases
// other connections see, and the soft reset with its ready polls, through the device channel's requests.
#include <gtest/gtest.h>

#include "printer/printer_service.h"
#include "test_stream.h"

namespace {

using sim::Frame;
using sim::PrinterService;
using sim_test::Bytes;
namespace frame = sim::frame;

Bytes Payload(const Bytes& reply) { return Bytes(reply.begin() + sim::kFrameHeaderSize, reply.end()); }

Bytes Vendor(PrinterService& s, int connection, uint8_t command) {
  Bytes reply = s.Handle(connection, Frame{frame::kVendor, {command, 0, 0}});
  EXPECT_EQ(reply[0], 'v');
  return Payload(reply);
}

uint8_t Phase(PrinterService& s, int connection) { return Vendor(s, connection, 1)[1]; }

uint8_t Lpt(PrinterService& s, int connection) { return Payload(s.Handle(connection, Frame{frame::kLptStatus, {}}))[0]; }

uint32_t Taken(PrinterService& s, int connection, const Bytes& data) {
  Bytes p = Payload(s.Handle(connection, Frame{frame::kData, data}));
  uint32_t n = 0;
  EXPECT_TRUE(sim::ReadDword(p, &n));
  return n;
}

TEST(Session, TakeRefuseQueryReleaseAndPhase5) {
  PrinterService service({});
  int a = service.Connect(), b = service.Connect();
  EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 0}));
  EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 0}));  // taken again by its holder
  EXPECT_EQ(Vendor(service, b, 2), (Bytes{2, 1}));
  EXPECT_EQ(Vendor(service, b, 4), (Bytes{4, 2}));
  EXPECT_EQ(Vendor(service, a, 4), (Bytes{4, 0}));
  EXPECT_EQ(Phase(service, b), 3);
  EXPECT_EQ(Phase(service, a), 0);
  Bytes job = sim_test::TwoLabelJob(sim::Model::kA);
  EXPECT_EQ(Taken(service, b, job), 0u);
  EXPECT_EQ(Vendor(service, b, 3), (Bytes{3, 0}));  // not the holder: nothing changes
  EXPECT_EQ(Vendor(service, b, 4), (Bytes{4, 2}));
  EXPECT_EQ(Vendor(service, a, 3), (Bytes{3, 0}));
  EXPECT_EQ(Phase(service, b), 5);  // the first read after the release
  EXPECT_EQ(Phase(service, b), 0);
  EXPECT_EQ(Vendor(service, b, 4), (Bytes{4, 0}));
  EXPECT_EQ(Vendor(service, b, 2), (Bytes{2, 0}));
  EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 1}));
  service.Disconnect(b);  // a dropped connection gives its session up
  EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 0}));
}

TEST(Session, AnotherConnectionsDocumentShowsPhase1) {
  PrinterService service({});
  int a = service.Connect(), b = service.Connect();
  EXPECT_EQ(Payload(service.Handle(a, Frame{frame::kStartDoc, {}})), (Bytes{0}));
  EXPECT_EQ(Phase(service, b), 1);
  EXPECT_EQ(Payload(service.Handle(b, Frame{frame::kStartDoc, {}})), (Bytes{1}));
  EXPECT_EQ(Vendor(service, b, 2), (Bytes{2, 1}));
  service.Handle(a, Frame{frame::kEndDoc, {}});
  EXPECT_EQ(Phase(service, b), 0);
}

TEST(Session, HeldElsewhereFromTheScript) {
  for (const auto& [condition, phase] : {std::pair{"held by another connection", 1},
                                          std::pair{"held by another connection 3", 3}}) {
    PrinterService service({});
    int a = service.Connect();
    std::string error;
    ASSERT_TRUE(service.Command(condition, &error)) << error;
    EXPECT_EQ(Phase(service, a), phase) << condition;
    EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 1})) << condition;
    EXPECT_EQ(Vendor(service, a, 4), (Bytes{4, 2})) << condition;
    ASSERT_TRUE(service.Command("clear", &error));
    EXPECT_EQ(Vendor(service, a, 2), (Bytes{2, 0})) << condition;
  }
}

TEST(Session, SoftResetDropsTheBufferAndIsReadyAfterTheGivenPolls) {
  sim::ServiceOptions options;
  options.resetPolls = 3;
  PrinterService service(options);
  int a = service.Connect();
  // Ready (0x10) with no error (0x08).
  EXPECT_EQ(Lpt(service, a), 0x18);
  Bytes half = sim_test::Settings(sim::Model::kA);
  Bytes label = sim_test::Label(4, 32);
  half.insert(half.end(), label.begin(), label.begin() + static_cast<long>(label.size() / 2));
  EXPECT_EQ(Taken(service, a, half), half.size());
  EXPECT_EQ(Payload(service.Handle(a, Frame{frame::kSoftReset, {}})), Bytes{});
  for (int poll = 1; poll <= 3; ++poll) EXPECT_EQ(Lpt(service, a), 0x08) << poll;
  EXPECT_EQ(Lpt(service, a), 0x18);
  Bytes b = Vendor(service, a, 1);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[13], 0);
  EXPECT_EQ((Bytes{b[25], b[26], b[27], b[28]}), (Bytes{0x00, 0x01, 0x00, 0x00}));  // 65536 free
  // The padding of a reset is taken and ignored.
  EXPECT_EQ(Taken(service, a, Bytes(55, 0)), 55u);
  EXPECT_EQ(Vendor(service, a, 1)[2], 0);
}

}  // namespace
