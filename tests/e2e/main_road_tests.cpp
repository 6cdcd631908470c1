// Label jobs on the main road, each row of the scenario table on a machine of its own: the document
// through the graphics driver, the spooler service program, the language monitor and the USB port
// monitor to the simulated printer, with the option service's manager starting the real status monitor.
#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/control.h>

#include <algorithm>
#include <iterator>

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

// However the spooler cuts the job into writes (down to single bytes, or across the printer's 4096-byte
// pieces), the printer takes the same bytes.
TEST_F(MODEL_SUITE(MainRoad), EveryChunkingPlanGivesThePrinterTheSameBytes) {
  const char* plans[] = {"", "1", "7", "4096", "4097", "random:20261227"};
  std::vector<uint8_t> first;
  for (int k = 0; k < static_cast<int>(std::size(plans)); ++k) {
    winplat::SetMachineSetting("spooler", "WritePlan", plans[k]);
    ASSERT_FALSE(Print({}).empty()) << plans[k];
    JobEnd end = WaitJobEnd(last_job());
    ASSERT_TRUE(printer_.WaitForLabels(2 * (k + 1))) << plans[k];
    ReceivedStream r = ReceivedDocument(k);
    ExpectPrintedJob(this, r, end);
    ASSERT_FALSE(r.bytes.empty()) << plans[k];
    if (k == 0) first = r.bytes;
    else EXPECT_TRUE(r.bytes == first) << plans[k] << ": " << r.bytes.size() << " bytes, not " << first.size();
  }
}

}  // namespace
}  // namespace e2e_test
