// Documents and pages through the GDI front: what the print stream gets at each step, the write
// failure that loses the job, and the records every entry point refuses.
#include <gtest/gtest.h>

#include <winplat/control.h>
#include <winplat/gdi_control.h>
#include <winspool.h>

#include <cstring>
#include <functional>
#include <vector>

#include "driver/gdi/driver_entries.h"
#include "surface_test_fixture.h"
#include "testkit/spool.h"
#include "testkit/stream_decoder.h"
#include "testkit/strings.h"

namespace {

const std::vector<uint8_t> kPageEndAndJobEnd = {0x0C, 0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};

bool EndsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& tail) {
  return bytes.size() >= tail.size() &&
         std::equal(tail.begin(), tail.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

class MODEL_SUITE(Document) : public gditest::DriverDcTest {
 protected:
  void TearDown() override {
    winplat::ClearFaults();
    DriverDcTest::TearDown();
  }
  int StartDoc() {
    DOCINFOW doc{sizeof(DOCINFOW), u"Shelf labels", nullptr, nullptr, 0};
    return dc_->start_doc(&doc);
  }
  // A black bar across rows 8..15 of the page, so each label has printed lines.
  void DrawPage() {
    SURFOBJ* band = dc_->band_bitmap();
    ASSERT_NE(band, nullptr);
    for (int y = 8; y < 16 && y < band->sizlBitmap.cy; ++y)
      std::memset(static_cast<BYTE*>(band->pvScan0) + static_cast<ptrdiff_t>(y) * band->lDelta, 0x00, 4);
  }
  // StartPage, the drawing and EndPage; the results of both calls.
  std::pair<int, int> Page() {
    int started = dc_->start_page();
    DrawPage();
    return {started, dc_->end_page()};
  }
};

TEST_F(MODEL_SUITE(Document), EachPageIsOneLabelAfterOneHeader) {
  for (int pages : {1, 2, 3}) {
    int job = StartDoc();
    ASSERT_GT(job, 0);
    for (int i = 0; i < pages; ++i) EXPECT_EQ(Page(), std::pair(1, 1)) << "page " << i;
    EXPECT_EQ(dc_->end_doc(), 1);
    std::vector<uint8_t> bytes = testkit::job_bytes(static_cast<DWORD>(job));
    testkit::DecodedStream s = testkit::DecodeStream(bytes, kTestModel);
    ASSERT_TRUE(s.ok) << pages << " pages: " << s.error;
    EXPECT_TRUE(s.header.checksumOk);
    ASSERT_EQ(s.labels.size(), static_cast<size_t>(pages));
    for (const auto& label : s.labels) {
      EXPECT_TRUE(label.pageEnd);
      EXPECT_EQ(label.length, label.lines.size());
    }
    EXPECT_TRUE(s.jobEnd);
    EXPECT_TRUE(EndsWith(bytes, kPageEndAndJobEnd));
    EXPECT_EQ(std::u16string(p_->documentName), u"Shelf labels");
    EXPECT_EQ(p_->jobId, static_cast<DWORD>(job));
    // The job is over: its counters and output state start again; the lifetime count does not.
    EXPECT_EQ(p_->pagesStarted, 0);
    EXPECT_EQ(p_->pagesOfJob, 0);
    EXPECT_EQ(p_->out.state, 0u);
  }
  EXPECT_EQ(p_->pagesEver, 6);
}

TEST_F(MODEL_SUITE(Document), ADocumentWithoutPagesWritesNothing) {
  int job = StartDoc();
  ASSERT_GT(job, 0);
  EXPECT_EQ(dc_->end_doc(), 1);
  EXPECT_TRUE(testkit::job_bytes(static_cast<DWORD>(job)).empty());
}

TEST_F(MODEL_SUITE(Document), PageStateBitsFollowTheJob) {
  ASSERT_GT(StartDoc(), 0);
  EXPECT_EQ(p_->out.state & 0x13u, 0u);
  ASSERT_EQ(dc_->start_page(), 1);
  EXPECT_EQ(p_->out.state & 0x13u, 0x03u);  // job open, page open
  EXPECT_EQ(p_->headerSent, 1);
  ASSERT_EQ(dc_->end_page(), 1);
  EXPECT_EQ(p_->out.state & 0x13u, 0x11u);  // page closed, page end written
  ASSERT_EQ(dc_->end_doc(), 1);
  EXPECT_EQ(p_->out.state, 0u);
  EXPECT_EQ(p_->headerSent, 0);  // the next job sends its own
}

TEST_F(MODEL_SUITE(Document), AMarkedDevmodeLeavesTheHeaderToTheLabelApplication) {
  p_->dm->appMarker = 0x03030303;
  p_->dm->appFlags |= 0x02;
  int job = StartDoc();
  ASSERT_GT(job, 0);
  ASSERT_EQ(dc_->start_page(), 1);
  EXPECT_EQ(p_->headerSent, 0);
  EXPECT_EQ(p_->out.fill, 0u);
  EXPECT_TRUE(p_->out.state & 0x01);  // the job is open all the same
  DrawPage();
  // Without the escape the band sender sends the header in front of the first label.
  ASSERT_EQ(dc_->end_page(), 1);
  EXPECT_EQ(p_->headerSent, 1);
  ASSERT_EQ(dc_->end_doc(), 1);
  testkit::DecodedStream s = testkit::DecodeStream(testkit::job_bytes(static_cast<DWORD>(job)), kTestModel);
  ASSERT_TRUE(s.ok) << s.error;
  EXPECT_EQ(s.labels.size(), 1u);
  EXPECT_TRUE(s.jobEnd);
}

TEST_F(MODEL_SUITE(Document), ADocumentsEscapeRecordsEndWithIt) {
  p_->dm->appMarker = 0x03030303;
  p_->dm->appFlags |= 0x02;
  // One document: its header as the band sender makes it, with escapes or without.
  auto document = [&](bool escapes) {
    int job = StartDoc();
    EXPECT_GT(job, 0);
    if (escapes) {
      std::vector<BYTE> overrides(32, 0), data(1592, 0);
      const DWORD sub2 = 2, densityFlag = 0x01, sub1 = 1, cutFlag = 0x04;
      const INT32 density = 2, noCut = 3;
      std::memcpy(overrides.data(), &sub2, 4);
      std::memcpy(overrides.data() + 8, &densityFlag, 4);
      std::memcpy(overrides.data() + 12, &density, 4);
      EXPECT_EQ(dc_->escape(10001, 32, overrides.data(), 0, nullptr), 1);
      std::memcpy(data.data(), &sub1, 4);
      std::memcpy(data.data() + 4, &cutFlag, 4);
      std::memcpy(data.data() + 4 + 1048, &noCut, 4);
      EXPECT_EQ(dc_->escape(10001, 1592, data.data(), 0, nullptr), 1);
    }
    EXPECT_EQ(Page(), std::pair(1, 1));
    EXPECT_EQ(dc_->end_doc(), 1);
    testkit::DecodedStream s = testkit::DecodeStream(testkit::job_bytes(static_cast<DWORD>(job)), kTestModel);
    EXPECT_TRUE(s.ok) << s.error;
    return s.header;
  };
  testkit::JobHeaderFields before = document(false), with = document(true);
  EXPECT_EQ(with.escapeFlags, 0x04u);
  EXPECT_NE(with.density, before.density);
  EXPECT_NE(with.cut, before.cut);
  EXPECT_EQ(p_->escapeData.flags, 0u);
  EXPECT_EQ(p_->escapeOverrides.flags, 0u);
  testkit::JobHeaderFields after = document(false);
  EXPECT_EQ(after.escapeFlags, 0u);
  EXPECT_EQ(after.density, before.density);
  EXPECT_EQ(after.cut, before.cut);
  EXPECT_TRUE(testkit::BytesEqual(before.bytes, after.bytes));
}

TEST_F(MODEL_SUITE(Document), ARefusedWriteLosesTheJobAndSaysSo) {
  struct Case {
    unsigned after;  // WritePrinter calls that succeed first
    int firstPage;   // EndPage results
    int secondPage;
  };
  // The first spooler write is the first page's flush.
  for (Case c : {Case{0, SP_ERROR, SP_ERROR}, Case{1, 1, SP_ERROR}}) {
    int job = StartDoc();
    ASSERT_GT(job, 0);
    winplat::FailNext("WritePrinter", ERROR_PRINT_CANCELLED, c.after);
    std::vector<uint8_t> firstPage;
    for (int page : {0, 1}) {
      SetLastError(0);
      auto [started, ended] = Page();
      EXPECT_EQ(started, 1) << "page " << page;  // the job goes on, silently
      EXPECT_EQ(ended, page ? c.secondPage : c.firstPage) << "after " << c.after << " page " << page;
      if (ended == SP_ERROR) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
      }
      if (page == 0) firstPage = testkit::job_bytes(static_cast<DWORD>(job));
    }
    SetLastError(0);
    EXPECT_EQ(dc_->end_doc(), SP_ERROR);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    // Nothing after the refused write reached the spool file: no second label, no job end.
    std::vector<uint8_t> bytes = testkit::job_bytes(static_cast<DWORD>(job));
    EXPECT_TRUE(testkit::BytesEqual(firstPage, bytes));
    if (c.after) {
      testkit::DecodedStream s = testkit::DecodeStream(bytes, kTestModel);
      EXPECT_EQ(s.labels.size(), 1u) << s.error;
      EXPECT_FALSE(s.jobEnd);
    } else {
      EXPECT_TRUE(bytes.empty());
    }
  }
  // The next document on the same device context writes again, header first.
  int job = StartDoc();
  ASSERT_GT(job, 0);
  EXPECT_EQ(Page(), std::pair(1, 1));
  EXPECT_EQ(dc_->end_doc(), 1);
  testkit::DecodedStream s = testkit::DecodeStream(testkit::job_bytes(static_cast<DWORD>(job)), kTestModel);
  EXPECT_TRUE(s.ok) << s.error;
  EXPECT_TRUE(s.jobEnd);
}

TEST_F(MODEL_SUITE(Document), StartDocKeepsTheNameAndJobItWasGiven) {
  SURFOBJ* so = dc_->surface();
  std::u16string name = u"Labels";
  ASSERT_TRUE(DrvStartDoc(so, name.data(), 12));
  EXPECT_EQ(std::u16string(p_->documentName), u"Labels");
  EXPECT_EQ(p_->jobId, 12u);
  // An empty name and job 0 leave what is known; a long name is cut to 259 characters.
  std::u16string empty;
  ASSERT_TRUE(DrvStartDoc(so, empty.data(), 0));
  ASSERT_TRUE(DrvStartDoc(so, nullptr, 0));
  EXPECT_EQ(std::u16string(p_->documentName), u"Labels");
  EXPECT_EQ(p_->jobId, 12u);
  std::u16string longName(300, u'x');
  ASSERT_TRUE(DrvStartDoc(so, longName.data(), 13));
  EXPECT_EQ(std::u16string(p_->documentName), longName.substr(0, 259));
  EXPECT_EQ(p_->jobId, 13u);
}

// ---- records refused by every entry point ----

TEST_F(MODEL_SUITE(Document), DamagedRecordsAreRefusedByEveryEntryPoint) {
  using Entry = std::function<bool(SURFOBJ*, DHPDEV)>;  // true: the call reported failure
  POINTL pt{5, 5};
  WCHAR name[] = u"x";
  const std::pair<const char*, Entry> entries[] = {
      {"DrvEnableSurface", [](SURFOBJ*, DHPDEV d) { return DrvEnableSurface(d) == nullptr; }},
      {"DrvDisableSurface", [](SURFOBJ*, DHPDEV d) { DrvDisableSurface(d); return true; }},
      {"DrvStartDoc", [&](SURFOBJ* so, DHPDEV) { return !DrvStartDoc(so, name, 7); }},
      {"DrvStartPage", [](SURFOBJ* so, DHPDEV) { return !DrvStartPage(so); }},
      {"DrvSendPage", [](SURFOBJ* so, DHPDEV) { return !DrvSendPage(so); }},
      {"DrvEndDoc", [](SURFOBJ* so, DHPDEV) { return !DrvEndDoc(so, 0); }},
      {"DrvStartBanding", [&](SURFOBJ* so, DHPDEV) { return !DrvStartBanding(so, &pt); }},
      {"DrvNextBand", [&](SURFOBJ* so, DHPDEV) { return !DrvNextBand(so, &pt); }},
  };
  struct Damage {
    const char* what;
    size_t offset;
    BYTE value;
  };
  const Damage damages[] = {{"leading signature", offsetof(PDEV_FIELDS, leadingSignature), 0x41},
                            {"size", offsetof(PDEV_FIELDS, size), 0x01},
                            {"trailing signature", sizeof(PDEV) - 1, 0x00}};
  BYTE* raw = reinterpret_cast<BYTE*>(p_);
  for (const Damage& d : damages) {
    BYTE saved = raw[d.offset];
    raw[d.offset] = d.value;
    std::vector<BYTE> before(raw, raw + sizeof(PDEV));
    for (const auto& [fn, call] : entries) {
      SURFOBJ so{};
      so.dhpdev = reinterpret_cast<DHPDEV>(p_);
      SetLastError(0);
      EXPECT_TRUE(call(&so, so.dhpdev)) << fn << " " << d.what;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << fn << " " << d.what;
      EXPECT_EQ(std::memcmp(before.data(), raw, sizeof(PDEV)), 0) << fn << " changed the record, " << d.what;
    }
    raw[d.offset] = saved;
  }
  // No record at all, and for the band calls no place for the origin.
  for (const auto& [fn, call] : entries) {
    SURFOBJ so{};
    SetLastError(0);
    EXPECT_TRUE(call(&so, nullptr)) << fn;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << fn;
  }
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(p_);
  EXPECT_FALSE(DrvStartDoc(nullptr, name, 1));
  EXPECT_FALSE(DrvStartBanding(&so, nullptr));
  EXPECT_FALSE(DrvNextBand(&so, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(winplat::QuerySurface(p_->deviceSurface));  // nothing was freed
}

}  // namespace
