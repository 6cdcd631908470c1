// Whole jobs through WritePort's data path to the simulated printer: the same bytes however the spooler
// cuts the job, what the loaded cartridge changes, paced sending with the label winder, and malformed
// streams ending as failed jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/job_files.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/port_job_cleanup.h"
#include "printer/sim_printer.h"
#include "stream_bytes.h"
#include "test_port.h"

namespace {

using lmtest::Bytes;
using lmtest::HeaderFields;
using lmtest::Join;
using lmtest::Label;
using lmtest::Packet;
using lmtest::Raster;

using MODEL_SUITE(StreamJob) = lmtest::LmTest;

constexpr sim::Model kSimModel = kModelA ? sim::Model::kA : sim::Model::kB;
constexpr uint16_t kDpi = kModelA ? 300 : 360;
// 24 mm tape: model A (240 - 19 - 19) x 300 / 254, model B (240 - 29 - 30) x 360 / 254.
constexpr uint16_t kDots24 = kModelA ? 238 : 256;
// 12 mm tape: (120 - 9 - 9) x dpi / 254.
constexpr uint16_t kDots12 = kModelA ? 120 : 144;

// A port whose print job is open on the simulated printer, as StartDocPort leaves it.
class JobPort {
 public:
  explicit JobPort(size_t printerBuffer = 65536) : printer_(kSimModel, printerBuffer) {
    port_.lower().Attach(&printer_);
    TryTakePortJob(port_.get());
    port_->Streaming = 1;
    port_->PrintableDots = 0xFFFF;
    port_->PaperCode = -1;
    port_->LastCounter = 0xFFFF;
  }
  ~JobPort() {
    CleanupPortJob(port_.get());
    FreePathBlocks(port_.get());
  }
  LM_PORT_RECORD* operator->() { return port_.get(); }
  LM_PORT_RECORD* get() { return port_.get(); }
  sim::SimPrinter& printer() { return printer_; }
  lmtest::PrinterPortMonitor& lower() { return port_.lower(); }

  // Writes the job as the spooler does: pieces of `plan(i)` bytes, what is not taken comes again.
  void Write(const Bytes& job, const std::function<DWORD(int)>& plan) {
    size_t at = 0;
    int stalls = 0;
    for (int call = 0; at < job.size(); ++call) {
      DWORD piece = std::min<DWORD>(plan(call), DWORD(job.size() - at));
      DWORD taken = 0;
      ASSERT_TRUE(WritePortData(port_.get(), const_cast<BYTE*>(job.data() + at), piece, &taken));
      ASSERT_LE(taken, piece);
      at += taken;
      stalls = taken ? 0 : stalls + 1;
      ASSERT_LT(stalls, 50) << "no progress at byte " << at;
    }
  }
  Bytes JobData() {
    Bytes data(size_t(port_->JobDataBytes));
    DWORD read = 0;
    if (!data.empty()) {
      EXPECT_TRUE(ReadJobData(port_.get(), 0, data.data(), DWORD(data.size()), &read));
    }
    data.resize(read);
    return data;
  }

 private:
  sim::SimPrinter printer_;
  lmtest::TestPort port_;
};

// Three labels: setting packets (one "d" the printer never sees), then per label L, lines and FF.
struct Job {
  Bytes stream, expected;  // expected: what the printer is to get
};
Job ThreeLabels(const HeaderFields& h = {}, uint16_t dots = kDots24) {
  Bytes settings = Join({Packet('C', {1, 2, 0, 0}), Packet('D', {5}), Packet('s', {0})});
  Bytes dropped = Packet('d', {7, 7});
  Bytes body;
  for (int label = 0; label < 3; ++label) {
    Bytes lines;
    for (int l = 0; l < 40 + 10 * label; ++l) lines = Join({lines, Raster(dots, 1, uint8_t(0x11 * (label + l % 3)))});
    body = Join({body, Label(50u + 10u * label), lines, Bytes{0x0C}});
  }
  return {Join({lmtest::JobHeader(h), settings, dropped, body, lmtest::kJobEnd}),
          Join({settings, body, lmtest::kJobEnd})};
}

TEST_F(MODEL_SUITE(StreamJob), EveryCutOfTheJobGivesTheSameBytes) {
  Job job = ThreeLabels();
  std::mt19937 random(1717);
  std::vector<DWORD> randomPlan(100000);
  for (auto& n : randomPlan) n = 1 + random() % 5000;
  struct {
    const char* name;
    std::function<DWORD(int)> plan;
  } plans[] = {
      {"1", [](int) { return 1u; }},
      {"7", [](int) { return 7u; }},
      {"4096", [](int) { return 4096u; }},
      {"4097", [](int) { return 4097u; }},
      {"random", [&](int i) { return randomPlan[size_t(i) % randomPlan.size()]; }},
  };
  for (const auto& p : plans) {
    JobPort port;
    port.Write(job.stream, p.plan);
    EXPECT_EQ(port->DetailCode, 0u) << p.name;
    EXPECT_EQ(port->JobEndSeen, 1u) << p.name;
    EXPECT_EQ(port.lower().written, job.expected) << p.name;
    EXPECT_EQ(port.JobData(), job.expected) << p.name;
    EXPECT_LE(*std::max_element(port.lower().writeSizes.begin(), port.lower().writeSizes.end()), 4096u);
    EXPECT_EQ(port.printer().streamError(), sim::StreamError::kNone) << p.name;
    EXPECT_EQ(port.printer().labels().size(), 3u) << p.name;
    EXPECT_EQ(port->LabelsPerCopy, 3u) << p.name;
    EXPECT_EQ(port->PagesSent, 3u) << p.name;
  }
}

TEST_F(MODEL_SUITE(StreamJob), ThePageIndexPointsAtEachLabelInTheJobData) {
  Job job = ThreeLabels();
  JobPort port;
  port.Write(job.stream, [](int) { return 1000u; });
  Bytes data = port.JobData();
  for (DWORD label = 0; label < 3; ++label) {
    UINT64 at = 0;
    ASSERT_TRUE(ReadOffsetAt(port.get(), label, &at));
    ASSERT_LT(at + 10, data.size());
    EXPECT_EQ(Bytes(data.begin() + long(at), data.begin() + long(at) + 10), Label(50u + 10u * label)) << label;
  }
}

// The loaded cartridge against the job: a narrower tape clips every line, a pre-cut 36 mm cartridge
// changes the cut packet, restrictions with the user's preferences rewrite cut and mirror.
TEST_F(MODEL_SUITE(StreamJob), TheLoadedCartridgeRewritesWhatThePrinterGets) {
  Bytes cut = Packet('C', {2, 2, 0, 0});
  struct Row {
    const char* what;
    std::function<void(sim::SimPrinter&)> load;
    uint8_t preferences;
    Bytes cutOut;
    uint16_t dotsOut;
    bool mirrored;
  };
  Row rows[] = {
      {"24 mm tape", [](sim::SimPrinter&) {}, 0, cut, kDots24, false},
      {"12 mm tape: the lines are clipped", [](sim::SimPrinter& p) { p.LoadTape(3); }, 0, cut, kDots12, false},
      // Pre-cut labels on a 36 mm long-tape base (model A's die-cut rows).
      {"pre-cut 36 mm tape",
       [](sim::SimPrinter& p) {
         p.Raise("pre-cut 36 mm tape");
         p.Raise("kind 99 tape 8E");
       },
       0,
       Bytes{0x1B, 0x7B, 0x07, 0x43, 3, 1, 0, 0, 0x47, 0x7D}, kDots24, false},
      {"no tape cut, the cut packet left alone", [](sim::SimPrinter& p) { p.Raise("no tape cut"); }, 0, cut, kDots24,
       false},
      {"no tape cut, rewritten", [](sim::SimPrinter& p) { p.Raise("no tape cut"); }, 0x02,
       Bytes{0x1B, 0x7B, 0x07, 0x43, 0, 0, 0, 0, 0x43, 0x7D}, kDots24, false},
      {"no tape cut, kept by the user", [](sim::SimPrinter& p) { p.Raise("no tape cut"); }, 0x03, cut, kDots24, false},
      {"mirror inverted, kept by the user: mirrored here", [](sim::SimPrinter& p) { p.Raise("mirror inverted"); },
       0x04, cut, kDots24, true},
      {"mirror inverted, left to the printer", [](sim::SimPrinter& p) { p.Raise("mirror inverted"); }, 0, cut,
       kDots24, false},
  };
  for (const Row& r : rows) {
    if (!kModelA && r.cutOut != cut) continue;  // model B has no pre-cut rows to print on
    JobPort port;
    r.load(port.printer());
    HeaderFields h;
    h.dpi = kDpi;
    h.preferences = r.preferences;
    Bytes line = Raster(kDots24, 1, 0);
    line[8] = 0x80;  // the line's first dot
    Bytes stream = Join({lmtest::JobHeader(h), cut, Label(20), line, Bytes{0x0C}, lmtest::kJobEnd});
    port.Write(stream, [](int) { return 4096u; });
    const Bytes& got = port.lower().written;
    ASSERT_GE(got.size(), 20u + 8) << r.what;
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 10), r.cutOut) << r.what;
    const BYTE* block = got.data() + 20;
    EXPECT_EQ(block[6] | (block[7] << 8), r.dotsOut) << r.what;
    size_t bytes = (r.dotsOut + 7) / 8;
    // Mirrored, the first dot is the last: dot dotsOut - 1.
    BYTE last = r.mirrored ? BYTE(0x80 >> ((r.dotsOut - 1) % 8)) : 0;
    EXPECT_EQ(block[8], r.mirrored ? 0 : 0x80) << r.what;
    EXPECT_EQ(block[8 + bytes - 1], last) << r.what;
    EXPECT_EQ(port.printer().streamError(), sim::StreamError::kNone) << r.what;
    // The job data keeps the bytes before the overrides.
    EXPECT_EQ(port.JobData().size(), got.size()) << r.what;
  }
}

TEST_F(MODEL_SUITE(StreamJob), WithTheLabelWinderTheJobIsPacedAndItsPacketsRewritten) {
  if (!kModelA) GTEST_SKIP() << "model B has no label winder";
  Job job = ThreeLabels();
  Bytes y = Packet('Y', {1}), z = Packet('Z', {0});
  Bytes stream = job.stream;
  stream.insert(stream.begin() + kLmJobHeaderSize, y.begin(), y.end());
  stream.insert(stream.begin() + kLmJobHeaderSize, z.begin(), z.end());
  // The receive buffer leaves room for one 9216-byte piece at a time.
  JobPort port(9216 + 2000);
  port.printer().Raise("label winder attached");
  port.Write(stream, [](int) { return 4096u; });
  EXPECT_EQ(port->WinderMode, 2u);
  const Bytes& got = port.lower().written;
  Bytes zOut{0x1B, 0x7B, 0x04, 0x5A, 0x01, 0x5B, 0x7D}, yOut{0x1B, 0x7B, 0x04, 0x59, 0x00, 0x59, 0x7D};
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 14), Join({zOut, yOut}));
  EXPECT_EQ(Bytes(got.begin() + 14, got.end()), job.expected);
  EXPECT_EQ(port.printer().labels().size(), 3u);
}

// Streams that are not a job of this driver: each ends as a failed job, cancelled, and nothing past the
// fault reaches the printer.
TEST_F(MODEL_SUITE(StreamJob), MalformedStreamsFailTheJob) {
  Bytes tail = Join({Label(20), Raster(kDots24, 1), Bytes{0x0C}, lmtest::kJobEnd});
  auto header = [](const std::function<void(HeaderFields&)>& f) {
    HeaderFields h;
    h.dpi = kDpi;
    f(h);
    return lmtest::JobHeader(h);
  };
  auto blocks = [](DWORD flags, size_t bytes, uint8_t fill) {
    HeaderFields h;
    h.dpi = kDpi;
    h.escapeFlags = flags;
    h.pathBlockBytes = uint16_t(bytes);
    return Join({lmtest::JobHeader(h), Bytes(bytes, fill)});
  };
  struct {
    const char* what;
    Bytes stream;
  } rows[] = {
      {"dpi 0", Join({header([](HeaderFields& h) { h.dpi = 0; }), tail})},
      {"dpi 50000", Join({header([](HeaderFields& h) { h.dpi = 50000; }), tail})},
      {"copies 0", Join({header([](HeaderFields& h) { h.copies = 0; }), tail})},
      {"path blocks shorter than announced", Join({blocks(0x11, 600, 0), tail})},
      {"an unterminated result-log path", Join({blocks(0x02, 520, 0x41), tail})},
      {"a cut packet with n 6", Join({header([](HeaderFields&) {}), Packet('C', {1, 2, 0}), tail})},
      {"a second header", Join({header([](HeaderFields&) {}), Label(20), Packet('{', {0, 0, 0, 0}), tail})},
      {"a raster block that wraps 16 bits",
       Join({header([](HeaderFields&) {}), Label(20), Bytes{0x1B, 0x2E, 0, 0, 0, 8, 0xFF, 0xFF}, Bytes(64, 0), tail})},
      {"a raster block longer than a write can carry", Join({header([](HeaderFields&) {}), Label(20), Raster(4000, 3), tail})},
      {"no label before the job end", Join({header([](HeaderFields&) {}), lmtest::kJobEnd})},
  };
  for (const auto& r : rows) {
    for (DWORD piece : {1u, 4096u}) {
      JobPort port;
      port.Write(r.stream, [&](int) { return piece; });
      EXPECT_EQ(port->UserCancelled, 1u) << r.what << ", pieces of " << piece;
      EXPECT_NE(port->DetailCode, 0u) << r.what;
      EXPECT_EQ(port->JobEndSeen, 0u) << r.what;
      EXPECT_EQ(port.printer().labels().size(), 0u) << r.what;
      EXPECT_EQ(port.printer().streamError(), sim::StreamError::kNone) << r.what;
    }
  }
}

}  // namespace
