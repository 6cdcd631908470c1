// A writer in one process and a job control from another: the writer's next WritePrinter sees the job
// as the other process left it, however many writes went through before.
#include <string>

#include "spool_fixture.h"
#include "testkit/child.h"

using namespace spooltest;

namespace {

// args: job id, JOB_CONTROL_* command. Exit 0 when SetJobW took it.
TESTKIT_CHILD(control_job) {
  DWORD id = std::stoul(args.at(0)), command = std::stoul(args.at(1));
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return 1;
  BOOL ok = SetJobW(h, id, 0, nullptr, command);
  ClosePrinter(h);
  return ok ? 0 : 2;
}

class WriterCancelTest : public SpoolTest {
 protected:
  DWORD start(HANDLE h) {
    std::u16string name = u"Label 1", datatype = u"RAW";
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    return StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  }
  static BOOL write(HANDLE h, std::vector<BYTE>& bytes) {
    DWORD written = 0;
    return WritePrinter(h, bytes.data(), DWORD(bytes.size()), &written) && written == bytes.size();
  }
};

TEST_F(WriterCancelTest, AJobStoppedByAnotherProcessFailsTheWritersNextWrite) {
  for (DWORD command : {DWORD(JOB_CONTROL_CANCEL), DWORD(JOB_CONTROL_DELETE)}) {
    SCOPED_TRACE(command);
    HANDLE writer = open();
    DWORD job = start(writer);
    ASSERT_NE(job, 0u) << GetLastError();
    std::vector<BYTE> bytes(4096, 0x5A);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(write(writer, bytes)) << GetLastError();
    ASSERT_EQ(testkit::run_child("control_job", {std::to_string(job), std::to_string(command)}), 0);
    for (int i = 0; i < 2; ++i) {
      SetLastError(0);
      EXPECT_FALSE(write(writer, bytes));
      EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
    }
    EXPECT_TRUE(EndDocPrinter(writer));
    EXPECT_TRUE(testkit::list_jobs(kPrinter).empty());
  }
}

// A change that does not stop the job (a pause, then a resume, from elsewhere) lets the writer go on.
TEST_F(WriterCancelTest, AJobPausedAndResumedByAnotherProcessKeepsSpooling) {
  HANDLE writer = open();
  DWORD job = start(writer);
  ASSERT_NE(job, 0u) << GetLastError();
  std::vector<BYTE> bytes(4096, 0xA5), expected;
  for (DWORD command : {DWORD(JOB_CONTROL_PAUSE), DWORD(JOB_CONTROL_RESUME)}) {
    ASSERT_TRUE(write(writer, bytes)) << GetLastError();
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(testkit::run_child("control_job", {std::to_string(job), std::to_string(command)}), 0);
    ASSERT_TRUE(write(writer, bytes)) << GetLastError();
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  ASSERT_TRUE(EndDocPrinter(writer));
  EXPECT_TRUE(testkit::BytesEqual(expected, testkit::job_bytes(job)));
}

}  // namespace
