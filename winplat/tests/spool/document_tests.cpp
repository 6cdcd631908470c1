// A RAW document from StartDocPrinter to EndDocPrinter: bytes stored exactly, the WritePrinter fault
// switch, and the job's life as another process sees it.
#include <cstdlib>
#include <string>

#include "spool_fixture.h"
#include "testkit/child.h"

using namespace spooltest;

namespace {

class DocumentTest : public SpoolTest {
 protected:
  DWORD start(HANDLE h, const char16_t* doc_name = u"Label 1") {
    std::u16string name = doc_name, datatype = u"RAW";
    DOC_INFO_1W doc{name.data(), nullptr, datatype.data()};
    return StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  }
  static BOOL write(HANDLE h, const std::vector<BYTE>& bytes, DWORD* written) {
    return WritePrinter(h, const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()), written);
  }
};

// The job as a second process sees it through the spooler: args job id, status, pages, size.
// Exit 0 when GetJobW and EnumJobsW agree with them; 1 + the failing check otherwise.
TESTKIT_CHILD(check_job) {
  DWORD id = std::stoul(args.at(0)), status = std::stoul(args.at(1)), pages = std::stoul(args.at(2));
  DWORD size = std::stoul(args.at(3));
  std::u16string name = kPrinter;
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return 1;
  DWORD needed = 0;
  GetJobW(h, id, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!GetJobW(h, id, 2, buf.data(), needed, &needed)) return 2;
  auto* job = reinterpret_cast<JOB_INFO_2W*>(buf.data());
  if (job->JobId != id || job->Status != status || job->TotalPages != pages || job->Size != size) return 3;
  if (std::u16string(job->pDocument) != u"Label 1" || std::u16string(job->pDatatype) != u"RAW") return 4;
  DWORD returned = 0;
  EnumJobsW(h, 0, 10, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> list(needed);
  if (!EnumJobsW(h, 0, 10, 1, list.data(), needed, &needed, &returned) || returned != 1) return 5;
  auto* first = reinterpret_cast<JOB_INFO_1W*>(list.data());
  if (first->JobId != id || first->Status != status || first->Position != 1) return 6;
  ClosePrinter(h);
  return 0;
}

int check_job(DWORD id, DWORD status, DWORD pages, DWORD size) {
  return testkit::run_child("check_job",
                            {std::to_string(id), std::to_string(status), std::to_string(pages), std::to_string(size)});
}

TEST_F(DocumentTest, WrittenBytesAreStoredExactlyInTheJobsSpoolFile) {
  HANDLE h = open();
  DWORD job = start(h);
  ASSERT_NE(job, 0u) << GetLastError();
  std::vector<BYTE> expected;
  const std::vector<std::vector<BYTE>> chunks = {
      {0x1B, 0x40, 0x00, 0x0C}, {}, std::vector<BYTE>(63488, 0xA5), {0x0D, 0x0A, 0x1A, 0x00, 0xFF}};
  for (const auto& chunk : chunks) {
    DWORD written = 12345;
    ASSERT_TRUE(write(h, chunk, &written)) << GetLastError();
    EXPECT_EQ(written, chunk.size());
    expected.insert(expected.end(), chunk.begin(), chunk.end());
  }
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_TRUE(testkit::BytesEqual(expected, testkit::job_bytes(job)));
}

TEST_F(DocumentTest, FaultSwitchFailsTheArmedCallWithItsError) {
  struct {
    unsigned after;
    DWORD error;
  } const cases[] = {{0, ERROR_NOT_ENOUGH_MEMORY}, {2, ERROR_WRITE_FAULT}, {5, ERROR_GEN_FAILURE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    HANDLE h = open();
    DWORD job = start(h);
    ASSERT_NE(job, 0u);
    winplat::FailNext("WritePrinter", c.error, c.after);
    std::vector<BYTE> stored;
    for (unsigned call = 0; call < 8; ++call) {
      std::vector<BYTE> chunk(3, BYTE(call));
      DWORD written = 99;
      BOOL ok = write(h, chunk, &written);
      EXPECT_EQ(ok, call == c.after ? FALSE : TRUE) << "call " << call;
      if (ok) {
        stored.insert(stored.end(), chunk.begin(), chunk.end());
      } else {
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(written, 0u);
      }
    }
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_TRUE(testkit::BytesEqual(stored, testkit::job_bytes(job)));
  }
}

TEST_F(DocumentTest, ShortWriteSwitchStoresOnlyTheBytesItReports) {
  struct {
    DWORD max_bytes;
    unsigned after, times;
    bool from_ini;
    std::vector<DWORD> written;  // per call of a 5-byte write
  } const cases[] = {
      {2, 0, 1, false, {2, 5, 5, 5}},
      {0, 1, 2, false, {5, 0, 0, 5}},
      {3, 2, 0, false, {5, 5, 3, 3}},
      {0, 1, 1, true, {5, 0, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max_bytes * 1000 + c.after * 100 + c.times * 10 + c.from_ini);
    winplat::ClearFaults();
    HANDLE h = open();
    DWORD job = start(h);
    ASSERT_NE(job, 0u);
    if (c.from_ini) {
      winplat::SetMachineSetting("short_writes", "WritePrinter",
                                 std::to_string(c.max_bytes) + "," + std::to_string(c.after) + "," +
                                     std::to_string(c.times));
    } else {
      winplat::ShortWriteNext("WritePrinter", c.max_bytes, c.after, c.times);
    }
    std::vector<BYTE> stored;
    for (size_t call = 0; call < c.written.size(); ++call) {
      std::vector<BYTE> chunk = {BYTE(call), 1, 2, 3, 4};
      DWORD written = 99;
      ASSERT_TRUE(write(h, chunk, &written)) << GetLastError();
      EXPECT_EQ(written, c.written[call]) << "call " << call;
      stored.insert(stored.end(), chunk.begin(), chunk.begin() + written);
    }
    winplat::SetMachineSetting("short_writes", "WritePrinter", "");
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_TRUE(testkit::BytesEqual(stored, testkit::job_bytes(job)));
  }
  winplat::ClearFaults();
}

TEST_F(DocumentTest, StartDocNeedsUseRightsAndAKnownDatatype) {
  struct {
    ACCESS_MASK access;
    const char16_t* datatype;  // nullptr: the printer's
    DWORD error;               // 0: a job starts
    const char16_t* job_datatype;
  } const cases[] = {
      {PRINTER_ACCESS_USE, nullptr, 0, u"RAW"},
      {PRINTER_ACCESS_USE, u"RAW", 0, u"RAW"},
      {PRINTER_ALL_ACCESS, u"NT EMF 1.008", 0, u"NT EMF 1.008"},
      {PRINTER_ACCESS_USE, u"PCL", ERROR_INVALID_DATATYPE, nullptr},
      {PRINTER_ACCESS_ADMINISTER, u"RAW", ERROR_ACCESS_DENIED, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testkit::u8(c.datatype ? c.datatype : u"(null)"));
    HANDLE h = open(kPrinter, c.access);
    ASSERT_NE(h, nullptr);
    std::u16string datatype = c.datatype ? c.datatype : u"";
    DOC_INFO_1W doc{nullptr, nullptr, c.datatype ? datatype.data() : nullptr};
    DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
    if (c.error) {
      EXPECT_EQ(job, 0u);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    ASSERT_NE(job, 0u);
    auto jobs = testkit::list_jobs(kPrinter);
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.back().id, job);
    EXPECT_EQ(jobs.back().datatype, c.job_datatype);
    EXPECT_TRUE(AbortPrinter(h));
  }
  HANDLE h = open();
  DOC_INFO_1W doc{nullptr, nullptr, nullptr};
  EXPECT_EQ(StartDocPrinterW(h, 2, reinterpret_cast<BYTE*>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

TEST_F(DocumentTest, CallsOutsideADocumentFailWithNoStartDoc) {
  HANDLE h = open();
  DWORD written = 5;
  BYTE b = 0;
  EXPECT_FALSE(WritePrinter(h, &b, 1, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  EXPECT_EQ(written, 0u);
  for (auto call : {&StartPagePrinter, &EndPagePrinter, &EndDocPrinter, &AbortPrinter}) {
    EXPECT_FALSE(call(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SPL_NO_STARTDOC));
  }
}

TEST_F(DocumentTest, JobLifeCycleIsVisibleFromAnotherProcess) {
  HANDLE h = open();
  DWORD job = start(h);
  ASSERT_NE(job, 0u);
  EXPECT_EQ(check_job(job, JOB_STATUS_SPOOLING, 0, 0), 0);
  std::vector<BYTE> page(100, 0x55);
  DWORD written = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(write(h, page, &written));
    ASSERT_TRUE(EndPagePrinter(h));
  }
  EXPECT_EQ(check_job(job, JOB_STATUS_SPOOLING, 2, 200), 0);
  ASSERT_TRUE(EndDocPrinter(h));
  // Spooled completely: waiting in the queue.
  EXPECT_EQ(check_job(job, 0, 2, 200), 0);

  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_EQ(check_job(job, JOB_STATUS_PAUSED, 2, 200), 0);
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_RESUME));
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_TRUE(testkit::list_jobs(kPrinter).empty());
}

TEST_F(DocumentTest, GetJobSizeProtocolAndUnknownJobs) {
  HANDLE h = open();
  DWORD job = start(h, u"Size protocol");
  ASSERT_NE(job, 0u);
  for (DWORD level : {1u, 2u}) {
    SCOPED_TRACE(level);
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(h, job, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, level == 1 ? 96u : 160u);
    std::vector<BYTE> shorter(needed - 1);
    EXPECT_FALSE(GetJobW(h, job, level, shorter.data(), needed - 1, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetJobW(h, job, level, buf.data(), needed, &needed));
    auto* j = reinterpret_cast<JOB_INFO_1W*>(buf.data());  // both levels begin with JobId, pPrinterName
    EXPECT_EQ(j->JobId, job);
    EXPECT_EQ(std::u16string(j->pPrinterName), kPrinter);
    EXPECT_TRUE(inside(buf, j->pPrinterName));
  }
  DWORD needed = 0;
  EXPECT_FALSE(GetJobW(h, job + 100, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetJobW(h, job + 100, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(AbortPrinter(h));
  EXPECT_FALSE(GetJobW(h, job, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(DocumentTest, EnumJobsTakesFirstJobAndCount) {
  HANDLE h = open();
  std::vector<DWORD> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(start(h));
    ASSERT_NE(ids.back(), 0u);
    ASSERT_TRUE(EndDocPrinter(h));
  }
  struct {
    DWORD first, count;
    std::vector<DWORD> expected;
  } const cases[] = {{0, 10, ids}, {1, 2, {ids[1], ids[2]}}, {3, 5, {ids[3]}}, {4, 1, {}}, {9, 1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    DWORD needed = 0, returned = 99;
    EnumJobsW(h, c.first, c.count, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumJobsW(h, c.first, c.count, 1, buf.data(), needed, &needed, &returned));
    std::vector<DWORD> got;
    for (DWORD i = 0; i < returned; ++i) got.push_back(reinterpret_cast<JOB_INFO_1W*>(buf.data())[i].JobId);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(DocumentTest, ClosingThePrinterEndsAnOpenDocument) {
  HANDLE h = open();
  DWORD job = start(h);
  std::vector<BYTE> bytes = {1, 2, 3};
  DWORD written = 0;
  ASSERT_TRUE(write(h, bytes, &written));
  forget(h);
  ASSERT_TRUE(ClosePrinter(h));
  auto jobs = testkit::list_jobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, job);
  EXPECT_EQ(jobs[0].status, 0u);
  EXPECT_TRUE(testkit::BytesEqual(bytes, testkit::job_bytes(job)));
}

TEST_F(DocumentTest, CancellingAJobWhileItSpoolsStopsTheWriter) {
  HANDLE writer = open();
  HANDLE other = open();
  DWORD job = start(writer);
  ASSERT_TRUE(SetJobW(other, job, 0, nullptr, JOB_CONTROL_CANCEL));
  std::vector<BYTE> bytes = {1};
  DWORD written = 0;
  EXPECT_FALSE(write(writer, bytes, &written));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
  EXPECT_TRUE(EndDocPrinter(writer));
  EXPECT_TRUE(testkit::list_jobs(kPrinter).empty());
}

}  // namespace
