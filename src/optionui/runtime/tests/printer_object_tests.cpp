/*
 * Runs COUPM_Printer and COUPM_PrintJob against the printer that the fixture provides and compares
 * their answers with what the spooler and the printer's stored data hold. A printer object takes
 * its numeric ID from the "PrinterID" value under a key, or stores the caller's default there, so
 * the ID tests prepare that value, build an object and read the value back. The other tests cover
 * failed opens, the cached name, the info levels, jobs and assignment. Changes to jobs and names
 * come from another process, so a correct answer has to come from the spooler and not from state
 * kept in the object.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "optionui/runtime/printer_object.h"
#include "printer_fixture.h"
#include "testkit/spool.h"

namespace {

using namespace pmtest;

class PrinterObject : public PrinterTest {};

// The bytes go lowest first, as a REG_DWORD is stored: 42 becomes {42, 0, 0, 0}.
std::vector<BYTE> Dword(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

// An empty "before" means the value is removed first, and an empty "stored" means it has to be
// absent afterwards.
struct IdCase {
  const char* what;
  std::optional<StoredValue> before;  // "PrinterID" there beforehand
  LPCWSTR key;
  DWORD access;
  DWORD defaultId;
  DWORD id;
  BOOL valid;
  std::optional<DWORD> stored;  // REG_DWORD "PrinterID" afterwards
};

// A stored ID counts if it is a REG_DWORD of exactly four bytes. With {1, 0} stored and a default
// of 9, GetId() gives 9 and the value is rewritten as the bytes {9, 0, 0, 0}.
TEST_F(PrinterObject, PrinterIdIsReadOrTheDefaultIsStored) {
  const IdCase cases[] = {
      {"missing: the default, stored", std::nullopt, kKey, PRINTER_ALL_ACCESS, 7, 7, TRUE, 7},
      {"present: kept", StoredValue{REG_DWORD, Dword(42)}, kKey, PRINTER_ALL_ACCESS, 7, 42, TRUE, 42},
      {"two bytes: the default", StoredValue{REG_DWORD, {1, 0}}, kKey, PRINTER_ALL_ACCESS, 9, 9, TRUE, 9},
      {"four bytes of REG_BINARY: the default", StoredValue{REG_BINARY, Dword(42)}, kKey, PRINTER_ALL_ACCESS, 9, 9,
       TRUE, 9},
      {"no key: 0 and valid", std::nullopt, nullptr, PRINTER_ALL_ACCESS, 7, 0, TRUE, std::nullopt},
      {"cannot be stored: invalid", std::nullopt, kKey, PRINTER_ACCESS_USE, 7, OU_PM_NO_STORED_ID, FALSE, std::nullopt},
  };
  // The cases share one printer, so each sets its own starting state; otherwise it would read the
  // ID that the case before it stored.
  for (const IdCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.before) {
      ASSERT_TRUE(WritePrinterData(kPrinter, kKey, u"PrinterID", c.before->type, c.before->bytes));
    } else {
      HANDLE h = nullptr;
      PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &all));
      // The result is ignored because the value may already be absent, which is the state wanted.
      DeletePrinterDataExW(h, kKey, u"PrinterID");
      ClosePrinter(h);
    }
    COUPM_Printer printer(kPrinter, c.access, c.key, c.defaultId);
    EXPECT_EQ(printer.GetId(), c.id);
    EXPECT_EQ(printer.isValid(), c.valid);
    // The handle is open even in the case that ends invalid: there the printer opened and only
    // storing the ID failed.
    EXPECT_NE(static_cast<void*>(printer), nullptr);
    // The read uses kKey even when the object got no key, which shows that such an object stored
    // nothing there.
    std::optional<StoredValue> after = ReadPrinterData(kPrinter, kKey, u"PrinterID");
    if (c.stored) {
      ASSERT_TRUE(after);
      EXPECT_EQ(after->type, DWORD(REG_DWORD));
      EXPECT_EQ(after->bytes, Dword(*c.stored));
    } else {
      EXPECT_FALSE(after);
    }
  }
}

// The first object stores its default of 5, so the second finds a value and its own default of 6
// is not used.
TEST_F(PrinterObject, SecondObjectForThePrinterReadsTheStoredId) {
  COUPM_Printer first(kPrinter, PRINTER_ALL_ACCESS, kKey, 5);
  COUPM_Printer second(kPrinter, PRINTER_ALL_ACCESS, kKey, 6);
  EXPECT_EQ(first.GetId(), 5u);
  EXPECT_EQ(second.GetId(), 5u);
}

TEST_F(PrinterObject, PrinterThatDoesNotOpenHasNoHandleAndIsInvalid) {
  COUPM_Printer printer(u"No Such Printer", PRINTER_ALL_ACCESS, kKey, 5);
  EXPECT_EQ(static_cast<void*>(printer), nullptr);
  EXPECT_EQ(printer.GetId(), 0u);
  EXPECT_FALSE(printer.isValid());
  // The starting value differs from 0 so that the check below proves the failed call wrote the
  // size.
  DWORD size = 123;
  EXPECT_EQ(printer.GetPrinterInfo2(&size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(printer.GetJobCount(), 0u);
  EXPECT_EQ(printer.GetName(), nullptr);
  // The cached name comes from the constructor's argument, so it is there although GetName() has
  // nothing to ask.
  EXPECT_EQ(std::u16string(printer.GetCachedName()), u"No Such Printer");
}

TEST_F(PrinterObject, CachedNameIsCutToItsBuffer) {
  std::u16string longName(300, u'x');
  COUPM_Printer printer(longName.c_str(), PRINTER_ALL_ACCESS, nullptr, 0);
  // 259 characters and the terminator fill 260; the rest of the 300 is dropped without an error.
  EXPECT_EQ(std::u16string(printer.GetCachedName()), std::u16string(259, u'x'));
  COUPM_Printer server(nullptr, OU_PM_SERVER_ACCESS, nullptr, 0);
  EXPECT_EQ(server.GetCachedName(), nullptr);
}

TEST_F(PrinterObject, EveryLevelAnswersWithItsRecord) {
  COUPM_Printer printer(kPrinter, PRINTER_ALL_ACCESS, nullptr, 0);
  DWORD size = 0;
  PPRINTER_INFO_2W two = printer.GetPrinterInfo2(&size);
  ASSERT_NE(two, nullptr);
  // The names lie behind the fixed structure in the same block, so the size may exceed it.
  // PRINTER_INFO_6 holds a status and no strings, which is why its size below is exact.
  EXPECT_GE(size, sizeof(PRINTER_INFO_2W));
  EXPECT_EQ(std::u16string(two->pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(two->pDriverName), kDriver);
  ASSERT_NE(printer.GetPrinterInfo1(&size), nullptr);
  // The size pointer is optional.
  EXPECT_EQ(std::u16string(printer.GetPrinterInfo1(nullptr)->pName), kPrinter);
  EXPECT_NE(printer.GetPrinterInfo3(&size), nullptr);
  EXPECT_NE(printer.GetPrinterInfo4(&size), nullptr);
  EXPECT_NE(printer.GetPrinterInfo5(&size), nullptr);
  ASSERT_NE(printer.GetPrinterInfo6(&size), nullptr);
  EXPECT_EQ(size, sizeof(PRINTER_INFO_6));
  EXPECT_NE(printer.GetPrinterInfo7(&size), nullptr);
  EXPECT_NE(printer.GetPrinterInfo8(&size), nullptr);
  EXPECT_NE(printer.GetPrinterInfo9(&size), nullptr);
}

TEST_F(PrinterObject, JobCountNameAndJobsFollowTheSpooler) {
  COUPM_Printer printer(kPrinter, PRINTER_ALL_ACCESS, nullptr, 0);
  EXPECT_EQ(printer.GetJobCount(), 0u);
  ASSERT_TRUE(ChangeInOtherProcess({"spool", "Label Printer", "2"}));
  EXPECT_EQ(printer.GetJobCount(), 2u);

  // The jobs were made by another process, so their IDs have to be looked up.
  auto jobs = testkit::list_jobs(kPrinter);
  ASSERT_EQ(jobs.size(), 2u);
  COUPM_PrintJob job(&printer, jobs[1].id);
  DWORD size = 0;
  PJOB_INFO_2W two = job.GetJobInfo2(&size);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->JobId, jobs[1].id);
  EXPECT_EQ(std::u16string(two->pDocument), u"Label");
  ASSERT_NE(job.GetJobInfo1(&size), nullptr);
  EXPECT_EQ(std::u16string(job.GetJobInfo1(nullptr)->pPrinterName), kPrinter);
  COUPM_PrintJob gone(&printer, jobs[1].id + 100);
  EXPECT_EQ(gone.GetJobInfo1(&size), nullptr);
  EXPECT_EQ(size, 0u);

  // A longer name needs a larger level-2 record than the one the buffer holds.
  DWORD before = 0, after = 0;
  ASSERT_NE(printer.GetPrinterInfo2(&before), nullptr);
  ASSERT_TRUE(ChangeInOtherProcess({"rename", "Label Printer", "Shelf Printer by the Window"}));
  // The rename does not reach the cached name by itself; the GetName() call below asks the spooler
  // and refreshes it.
  EXPECT_EQ(std::u16string(printer.GetCachedName()), kPrinter);
  ASSERT_NE(printer.GetName(), nullptr);
  EXPECT_EQ(std::u16string(printer.GetName()), u"Shelf Printer by the Window");
  EXPECT_EQ(std::u16string(printer.GetCachedName()), u"Shelf Printer by the Window");
  ASSERT_NE(printer.GetPrinterInfo2(&after), nullptr);
  // The name grows from 13 to 27 characters, so the record grows by 14 * 2 = 28 bytes.
  EXPECT_EQ(after, before + 2 * 14) << "fourteen characters more";
}

TEST_F(PrinterObject, AssignmentLeavesEachObjectItsOwnPrinter) {
  ASSERT_TRUE(AddPrinter(u"Second Printer", kDriver));
  {
    COUPM_Printer a(kPrinter, PRINTER_ALL_ACCESS, kKey, 3);
    COUPM_Printer b(u"Second Printer", PRINTER_ALL_ACCESS, kKey, 4);
    // Had assignment copied the handle, a's own would leak and b's would be closed twice at the
    // end of the block.
    void* handleA = a;
    a = b;
    EXPECT_EQ(static_cast<void*>(a), handleA);
    EXPECT_EQ(a.GetId(), 3u);
    EXPECT_EQ(b.GetId(), 4u);
  }  // each closes its own handle once
  // Reading 3 and not the default of 9 shows that the assignment left the first printer's stored
  // ID alone.
  COUPM_Printer again(kPrinter, PRINTER_ALL_ACCESS, kKey, 9);
  EXPECT_EQ(again.GetId(), 3u);
}

}  // namespace
