// orbell-printer as a real process: job data over its device channel and its raw TCP port, the status
// block it answers, one connection at a time, the fault script, actions, and bad input.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <winplat/control.h>

#include <fstream>

#include "device_client.h"
#include "printer/device_frame.h"
#include "printer_process.h"
#include "test_stream.h"
#include "testkit/machine_test.h"

namespace {

using sim::Frame;
using sim_test::Bytes;
namespace frame = sim::frame;

class PrinterProgram : public testkit::MachineTest {
 protected:
  std::filesystem::path Channel(const char* port) const { return root() / "run" / "devices" / port; }
  void StartPrinter(std::vector<std::string> args) {
    std::string error;
    ASSERT_TRUE(printer_.Start(args, &error)) << error;
  }
  std::string WriteFile(const char* name, const std::string& text) {
    std::filesystem::path p = root() / name;
    std::ofstream(p) << text;
    return p.string();
  }
  sim_test::PrinterProcess printer_;
};

Bytes Payload(const std::optional<Frame>& f) { return f ? f->payload : Bytes{0xEE}; }
uint8_t Kind(const std::optional<Frame>& f) { return f ? f->kind : 0; }

TEST_F(PrinterProgram, DeviceChannelPrintsAJobAndAnswersItsStatus) {
  StartPrinter({"--model", "A", "--device", "USB001"});
  sim_test::DeviceClient c(Channel("USB001"));
  ASSERT_TRUE(c.connected());
  EXPECT_EQ(Payload(c.Request(frame::kStartDoc)), Bytes{0});
  Bytes job = sim_test::TwoLabelJob(sim::Model::kA);
  ASSERT_EQ(c.WriteAll(job), job.size());
  ASSERT_EQ(c.WriteAll(job), job.size());
  EXPECT_EQ(Kind(c.Request(frame::kEndDoc)), 'e');
  ASSERT_TRUE(printer_.WaitForLabels(4)) << printer_.LabelLog();

  // A job's end leaves its status block as the printer's answer, the last job's only: idle, 24 mm tape,
  // four labels counted.
  Bytes answer = Payload(c.Request(frame::kRead, {0x00, 0x10, 0, 0}));
  ASSERT_EQ(answer.size(), 78u);
  EXPECT_EQ(answer[2], 0);
  EXPECT_EQ(answer[3], 5);
  EXPECT_EQ(answer[12] * 256 + answer[13], 4);
  EXPECT_EQ(Payload(c.Request(frame::kRead, {0x00, 0x10, 0, 0})), Bytes{}) << "read once";

  Bytes status = Payload(c.Request(frame::kVendor, {1, 0, 0}));
  ASSERT_EQ(status.size(), 78u);
  EXPECT_EQ(status[23], 1);
  EXPECT_EQ(Payload(c.Request(frame::kLptStatus)), Bytes{0x18}) << "selected, no error";
  EXPECT_NE(printer_.LabelLog().find("\"width\": 64"), std::string::npos);
  EXPECT_EQ(printer_.Stop(), 0);
}

bool SendAll(SOCKET s, const Bytes& b) {
  for (size_t at = 0; at < b.size();) {
    int n = send(s, reinterpret_cast<const char*>(b.data() + at), static_cast<int>(b.size() - at), 0);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

Bytes ReceiveExactly(SOCKET s, size_t n) {
  Bytes b(n);
  size_t got = 0;
  while (got < n) {
    int r = recv(s, reinterpret_cast<char*>(b.data() + got), static_cast<int>(n - got), 0);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  b.resize(got);
  return b;
}

SOCKET ConnectTo(int port) {
  WSADATA data;
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  DWORD ms = 5000;
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<u_short>(port));
  inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << WSAGetLastError();
  return s;
}

TEST_F(PrinterProgram, RawTcpPortPrintsAJobAndSendsItsStatusBack) {
  StartPrinter({"--model", "B", "--tcp", "0"});
  ASSERT_GT(printer_.tcpPort(), 0);
  SOCKET s = ConnectTo(printer_.tcpPort());
  ASSERT_TRUE(SendAll(s, sim_test::TwoLabelJob(sim::Model::kB)));
  Bytes answer = ReceiveExactly(s, 24);
  ASSERT_EQ(answer.size(), 24u) << "model B's block";
  EXPECT_EQ(answer[12] * 256 + answer[13], 2);
  closesocket(s);
  EXPECT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // A control connection on the same port asks as the device channel does.
  s = ConnectTo(printer_.tcpPort());
  Bytes request(sim::kControlMagic.begin(), sim::kControlMagic.end());
  sim_test::Append(request, sim::EncodeFrame(frame::kVendor, Bytes{1, 0, 0}));
  ASSERT_TRUE(SendAll(s, request));
  Bytes reply = ReceiveExactly(s, sim::kFrameHeaderSize + 24);
  ASSERT_EQ(reply.size(), sim::kFrameHeaderSize + 24);
  EXPECT_EQ(reply[0], 'v');
  EXPECT_EQ(reply[4], 24);
  closesocket(s);
  WSACleanup();
}

TEST_F(PrinterProgram, OneConnectionHoldsThePrinterAtATime) {
  StartPrinter({"--model", "A", "--device", "USB001"});
  sim_test::DeviceClient first(Channel("USB001")), second(Channel("USB001"));
  EXPECT_EQ(Payload(first.Request(frame::kStartDoc)), Bytes{0});
  EXPECT_EQ(Payload(second.Request(frame::kStartDoc)), Bytes{1});
  EXPECT_EQ(Payload(second.Request(frame::kData, {0, 0, 0})), (Bytes{0, 0, 0, 0})) << "takes nothing";
  EXPECT_EQ(Payload(second.Request(frame::kVendor, {4, 0, 0})), (Bytes{4, 2})) << "held by someone else";
  EXPECT_EQ(Payload(second.Request(frame::kVendor, {2, 0, 0})), (Bytes{2, 1})) << "take refused";
  EXPECT_EQ(Payload(second.Request(frame::kVendor, {1, 0, 0}))[1], 1) << "phase: in use by another connection";
  EXPECT_EQ(Payload(first.Request(frame::kVendor, {1, 0, 0}))[1], 0);

  EXPECT_EQ(Kind(first.Request(frame::kEndDoc)), 'e');
  EXPECT_EQ(Payload(second.Request(frame::kVendor, {2, 0, 0})), (Bytes{2, 0}));
  EXPECT_EQ(Payload(first.Request(frame::kVendor, {4, 0, 0})), (Bytes{4, 2}));
  EXPECT_EQ(Payload(second.Request(frame::kVendor, {3, 0, 0})), (Bytes{3, 0}));
  EXPECT_EQ(Payload(first.Request(frame::kVendor, {4, 0, 0})), (Bytes{4, 0}));
}

TEST_F(PrinterProgram, FaultScriptStopsTheRunUntilAnActionClearsIt) {
  StartPrinter({"--model", "A", "--device", "USB001", "--faults",
                WriteFile("faults.txt", "cover open after label 1\n")});
  sim_test::DeviceClient c(Channel("USB001"));
  Bytes job = sim_test::TwoLabelJob(sim::Model::kA);
  size_t taken = c.WriteAll(job, 300);
  EXPECT_LT(taken, job.size()) << "the open cover stops the run";
  Bytes status = Payload(c.Request(frame::kVendor, {1, 0, 0}));
  ASSERT_EQ(status.size(), 78u);
  EXPECT_EQ(status[2], 69);
  EXPECT_EQ(status[5], 0x80);
  EXPECT_EQ(status[14], 69) << "latched";
  EXPECT_EQ(status[12] * 256 + status[13], 1);
  EXPECT_EQ(Payload(c.Request(frame::kLptStatus)), Bytes{0x10}) << "selected, in error";

  printer_.Command("close cover");
  Bytes rest(job.begin() + static_cast<long>(taken), job.end());
  EXPECT_EQ(c.WriteAll(rest), rest.size());
  EXPECT_TRUE(printer_.WaitForLabels(2)) << printer_.LabelLog();

  // Actions and conditions raised while it runs.
  printer_.Command("load 12 mm tape");
  printer_.Command("held by another connection");
  Bytes now;
  for (int i = 0; i < 500 && (now.size() != 78 || now[1] != 1); ++i, Sleep(10))
    now = Payload(c.Request(frame::kVendor, {1, 0, 0}));
  ASSERT_EQ(now.size(), 78u);
  EXPECT_EQ(now[1], 1) << "in use by another connection";
  EXPECT_EQ(now[3], 3) << "12 mm tape";
  EXPECT_EQ(Payload(c.Request(frame::kVendor, {2, 0, 0})), (Bytes{2, 1})) << "take refused";
  EXPECT_EQ(Payload(c.Request(frame::kData, {0})), (Bytes{0, 0, 0, 0}));
}

TEST_F(PrinterProgram, SoftModeAnswersAreReadBackOverTheDeviceChannel) {
  StartPrinter({"--model", "A", "--device", "USB001"});
  sim_test::DeviceClient c(Channel("USB001"));
  ASSERT_TRUE(c.connected());
  EXPECT_EQ(Payload(c.Request(frame::kVendor, {2, 0, 0})), (Bytes{2, 0}));
  // "U" 01, "f" for the half-cut depth 0x1011, "U" 00.
  Bytes session = {0x1B, 0x7B, 0x04, 0x55, 0x01, 0x56, 0x7D, 0x1B, 0x7B, 0x05, 0x66, 0x11,
                   0x10, 0x87, 0x7D, 0x1B, 0x7B, 0x04, 0x55, 0x00, 0x55, 0x7D};
  ASSERT_EQ(c.WriteAll(session), session.size());
  EXPECT_EQ(Payload(c.Request(frame::kRead, {0x00, 0x10, 0, 0})),
            (Bytes{0x43, 0x46, 0x3B, 0x07, 0x00, 0x3B, 0x11, 0x10, 0x3B, 0x03, 0x3B, 0xD5}));
  EXPECT_EQ(Payload(c.Request(frame::kVendor, {3, 0, 0})), (Bytes{3, 0}));
  EXPECT_EQ(Payload(c.Request(frame::kVendor, {1, 0, 0}))[1], 5);
  EXPECT_EQ(Payload(c.Request(frame::kVendor, {1, 0, 0}))[1], 0);
}

TEST_F(PrinterProgram, SoftResetReportsReadyAfterTheGivenPolls) {
  StartPrinter({"--model", "B", "--device", "USB002", "--reset-polls", "2"});
  sim_test::DeviceClient c(Channel("USB002"));
  EXPECT_EQ(Kind(c.Request(frame::kSoftReset)), 'x');
  EXPECT_EQ(Payload(c.Request(frame::kLptStatus)), Bytes{0x08});
  EXPECT_EQ(Payload(c.Request(frame::kLptStatus)), Bytes{0x08});
  EXPECT_EQ(Payload(c.Request(frame::kLptStatus)), Bytes{0x18});
}

TEST_F(PrinterProgram, BadInputIsAnErrorNotACrash) {
  StartPrinter({"--model", "A", "--device", "USB001"});
  {
    sim_test::DeviceClient c(Channel("USB001"));
    EXPECT_EQ(Kind(c.Request('?')), '!') << "unknown request";
    EXPECT_EQ(Kind(c.Request(frame::kVendor, {9, 0, 0})), '!');
    EXPECT_EQ(Kind(c.Request(frame::kVendor, {1, 0})), '!');
    EXPECT_EQ(Kind(c.Request(frame::kRead, {1})), '!');
    // A broken checksum is the printer's data error; the rest of the job is dropped.
    Bytes bad = sim_test::Packet('D', {7});
    bad[5] ^= 1;
    EXPECT_EQ(c.WriteAll(bad), bad.size());
    EXPECT_EQ(Payload(c.Request(frame::kVendor, {1, 0, 0}))[2], 64);
    // A frame header with its reserved bytes set, or a payload over the limit, ends the channel.
    c.Send({'W', 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Kind(c.Reply()), '!');
    EXPECT_TRUE(c.Closed());
  }
  sim_test::DeviceClient again(Channel("USB001"));
  EXPECT_EQ(Kind(again.Request(frame::kLptStatus)), 'l') << "the printer still serves";
  again.Send({'W', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
  EXPECT_EQ(Kind(again.Reply()), '!');
  EXPECT_TRUE(again.Closed());
  EXPECT_EQ(printer_.Stop(), 0);
}

TEST_F(PrinterProgram, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--device", "USB001"}, "--model A or B is required"},
      {{"--model", "C", "--device", "USB001"}, "cannot use --model C"},
      {{"--model", "A"}, "nothing to serve"},
      {{"--model", "A", "--device", "../x"}, "cannot use --device ../x"},
      {{"--model", "A", "--tcp", "70000"}, "cannot use --tcp 70000"},
      {{"--model", "A", "--device", "USB001", "--run-reads", "0"}, "cannot use --run-reads 0"},
      {{"--model", "A", "--device", "USB001", "--receive-while-stopped", "2"}, "cannot use --receive-while-stopped 2"},
      {{"--model", "A", "--device", "USB001", "--faults", "/nonexistent/f"}, "cannot read the fault script"},
      {{"--model", "A", "--device"}, "missing value after --device"},
  };
  std::string faults = WriteFile("bad-faults.txt", "cover open after label x\n");
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(sim_test::RunPrinterProgram(c.args, &err), 2) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  std::string err;
  EXPECT_EQ(sim_test::RunPrinterProgram({"--model", "A", "--device", "USB001", "--faults", faults}, &err), 2);
  EXPECT_NE(err.find("cannot read the fault step \"cover open after label x\""), std::string::npos) << err;
}

}  // namespace
