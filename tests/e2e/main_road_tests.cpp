// Label jobs on the main road, each row of the scenario table on a machine of its own: the document
// through the graphics driver, the spooler service program, the language monitor and the USB port
// monitor to the simulated printer, with the option service's manager starting the real status monitor.
#include <gtest/gtest.h>
#include <winspool.h>

#include <algorithm>

#include "main_road.h"

namespace e2e_test {
namespace {

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
#else
#define MODEL_SUITE(name) name##ModelB
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
#endif

class MODEL_SUITE(MainRoad) : public MainRoad {};

// What every job that prints whole shows: the lower port job opened and ended once, the printer's
// writes within 4096 bytes and its bytes whole packets, and the job printed, not cancelled.
void ExpectPrintedJob(MainRoad* road, const ReceivedStream& received, const JobEnd& end) {
  EXPECT_EQ(received.startDocs, 1);
  EXPECT_EQ(received.endDocs, 1);
  EXPECT_TRUE(received.walk_error.empty()) << received.walk_error;
  for (uint32_t size : received.writes) EXPECT_LE(size, 4096u);
  ASSERT_TRUE(end.found);
  EXPECT_TRUE(end.status & JOB_STATUS_PRINTED) << std::hex << end.status;
  EXPECT_FALSE(end.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED | JOB_STATUS_ERROR)) << std::hex << end.status;
  (void)road;
}

TEST_F(MODEL_SUITE(MainRoad), PlainJobPrintsItsLabelsOnce) {
  std::vector<uint8_t> job = Print({});
  ASSERT_FALSE(job.empty());
  testkit::DecodedStream spooled = testkit::DecodeStream(job, kDecoderModel);
  ASSERT_TRUE(spooled.ok) << spooled.error;
  ASSERT_EQ(spooled.labels.size(), 2u);
  JobEnd end = WaitJobEnd(last_job());
  ExpectPrintedAsSpooled(spooled, 1);
  ExpectPrintedJob(this, Received(), end);
}

}  // namespace
}  // namespace e2e_test
