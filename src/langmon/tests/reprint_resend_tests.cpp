// The resend of the reprint machine on its own, after a whole job went through the data path to the
// simulated printer: the lower port job started again, then the set-up packets and the job data from the
// label to resume at.
#include <gtest/gtest.h>

#include <algorithm>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/port_job_cleanup.h"
#include "langmon/reprint_machine.h"
#include "printer/sim_printer.h"
#include "stream_bytes.h"
#include "test_port.h"

namespace {

using lmtest::Bytes;
using lmtest::Join;
using lmtest::Label;
using lmtest::Packet;
using lmtest::Raster;

using MODEL_SUITE(ReprintResend) = lmtest::LmTest;

constexpr sim::Model kSimModel = kModelA ? sim::Model::kA : sim::Model::kB;
// 24 mm tape: model A (240 - 19 - 19) x 300 / 254, model B (240 - 29 - 30) x 360 / 254.
constexpr uint16_t kDots24 = kModelA ? 238 : 256;

// The settings, and three labels of their own lengths and lines.
Bytes Settings() { return Join({Packet('C', {1, 2, 0, 0}), Packet('D', {5}), Packet('s', {0})}); }
Bytes LabelBytes(int label) {
  Bytes lines;
  for (int l = 0; l < 20 + 10 * label; ++l) lines = Join({lines, Raster(kDots24, 1, uint8_t(0x11 * (label + 1)))});
  return Join({Label(50u + 10u * label), lines, Bytes{0x0C}});
}

// A port whose job streams to the simulated printer through the data path, as the spooler writes it.
class StreamedJob {
 public:
  StreamedJob() {
    port_.lower().Attach(&printer_);
    TryTakePortJob(port_.get());
    port_->Streaming = 1;
    port_->PrintableDots = 0xFFFF;
    port_->PaperCode = -1;
    port_->LastCounter = 0xFFFF;
  }
  ~StreamedJob() {
    CleanupPortJob(port_.get());
    FreePathBlocks(port_.get());
  }
  LM_PORT_RECORD* get() { return port_.get(); }
  LM_PORT_RECORD* operator->() { return port_.get(); }
  sim::SimPrinter& printer() { return printer_; }
  lmtest::PrinterPortMonitor& lower() { return port_.lower(); }

  // Writes `bytes` in calls of at most 1000 bytes, each again from what the last one did not take.
  void Write(const Bytes& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      DWORD taken = 0;
      DWORD piece = DWORD(std::min<size_t>(1000, bytes.size() - at));
      ASSERT_TRUE(WritePortData(port_.get(), const_cast<BYTE*>(bytes.data() + at), piece, &taken));
      ASSERT_GT(taken, 0u);
      at += taken;
    }
  }
  // The resend as the machine runs it after the printer stopped with `printed` labels counted; the bytes
  // it wrote.
  Bytes Resend(DWORD printed) {
    EndLowerJob(port_.get());
    port_->PrintedCount = printed;
    size_t before = lower().written.size();
    int starts = lower().startDocs;
    EXPECT_EQ(ResendRest(port_.get()), ReprintState::kDone) << printed;
    EXPECT_EQ(lower().startDocs, starts + 1);
    EXPECT_EQ(port_->LowerJobClosed, 0u);
    return Bytes(lower().written.begin() + long(before), lower().written.end());
  }

 private:
  sim::SimPrinter printer_{kSimModel};
  lmtest::TestPort port_;
};

Bytes Body(int from, int to) {
  Bytes body;
  for (int label = from; label < to; ++label) body = Join({body, LabelBytes(label)});
  return body;
}

TEST_F(MODEL_SUITE(ReprintResend), TheRestGoesFromTheLabelToResumeAtAfterTheSetUpPackets) {
  struct {
    DWORD printed;    // labels the printer counted before it stopped
    int firstResent;  // from 0
  } rows[] = {{1, 1}, {0, 0}, {3, 2}};  // all 3 counted: the last label again
  for (const auto& r : rows) {
    StreamedJob job;
    job.Write(Join({lmtest::JobHeader(), Settings(), Body(0, 3), lmtest::kJobEnd}));
    ASSERT_EQ(job.printer().labels().size(), 3u);
    EXPECT_EQ(job.Resend(r.printed), Join({Settings(), Body(r.firstResent, 3), lmtest::kJobEnd})) << r.printed;
    EXPECT_EQ(job->Resending, 1u);
    EXPECT_EQ(job.printer().labels().size(), 3u + (3u - r.firstResent));
  }
}

// The printer stopped before the first label's packets left the data path: nothing of the job is in the
// job data file yet, so the resend sends nothing, and the held packets go on with the stream.
TEST_F(MODEL_SUITE(ReprintResend), ALabelStillHeldBackIsLeftToTheStream) {
  StreamedJob job;
  job.Write(lmtest::JobHeader());
  job.Write(Join({Settings(), LabelBytes(0)}));
  ASSERT_EQ(job->JobDataBytes, 0u);
  size_t before = job.lower().written.size();
  EXPECT_EQ(job.Resend(0), Bytes{});
  job.Write(Join({Body(1, 3), lmtest::kJobEnd}));
  EXPECT_EQ(Bytes(job.lower().written.begin() + long(before), job.lower().written.end()),
            Join({Settings(), Body(0, 3), lmtest::kJobEnd}));
  EXPECT_EQ(job.printer().labels().size(), 3u);
}

}  // namespace
