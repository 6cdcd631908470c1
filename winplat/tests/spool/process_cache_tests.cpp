// A process keeps the printers and the job list it read only while nothing changed them: a change made
// by another process shows in this one's next call, read after read.
#include <string>
#include <vector>

#include "spool_fixture.h"
#include "testkit/child.h"

using namespace spooltest;

namespace {

// args: new comment. Sets the printer's comment and spools one job. Exit 0 when both worked.
TESTKIT_CHILD(change_printer) {
  std::u16string name = kPrinter, comment = testkit::u16(args.at(0)), doc = u"Other", datatype = u"RAW";
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(name.data(), &h, &all)) return 1;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!GetPrinterW(h, 2, buf.data(), needed, &needed)) return 2;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  info->pComment = comment.data();
  if (!SetPrinterW(h, 2, buf.data(), 0)) return 3;
  DOC_INFO_1W d{doc.data(), nullptr, datatype.data()};
  bool spooled = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&d)) && EndDocPrinter(h);
  ClosePrinter(h);
  return spooled ? 0 : 4;
}

struct Seen {
  std::u16string comment;
  DWORD jobs = 0;
};

Seen printer_as_seen(HANDLE h) {
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!GetPrinterW(h, 2, buf.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
  return {info->pComment ? info->pComment : u"", info->cJobs};
}

TEST_F(SpoolTest, AChangeByAnotherProcessShowsInThePrintersNextRead) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr) << GetLastError();
  for (int round = 1; round <= 2; ++round) {
    Seen before = printer_as_seen(h);
    EXPECT_EQ(printer_as_seen(h).jobs, before.jobs) << "a second read, nothing changed";
    std::string comment = "round " + std::to_string(round);
    ASSERT_EQ(testkit::run_child("change_printer", {comment}), 0);
    Seen after = printer_as_seen(h);
    EXPECT_EQ(after.comment, testkit::u16(comment));
    EXPECT_EQ(after.jobs, before.jobs + 1);
  }
}

}  // namespace
