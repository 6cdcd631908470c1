#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "optionui/runtime/printer_notifier.h"
#include "printer_fixture.h"
#include "testkit/allocations.h"

namespace {

using namespace pmtest;

class PrinterNotifier : public PrinterTest {};

// The next change as its event record, with the bytes the record's block took.
struct Event {
  BOOL ok = FALSE;
  DWORD flags = 0;
  int64_t bytes = 0;
  std::u16string printer, driver;
  DWORD printerStatus = 0;
};

Event Next(COUPM_PrinterNotifier& n) {
  Event ev;
  EXPECT_EQ(WaitForSingleObject(static_cast<HANDLE>(n), kChangeWaitMs), DWORD(WAIT_OBJECT_0));
  COU_PortableStruct items;
  ev.ok = n.NextEvent(items);
  if (!ev.ok) return ev;
  testkit::AllocationWatch watch;
  POU_PM_PRINTER_NOTIFY record = COUPM_PrinterNotifier::BuildEventStruct(items);
  EXPECT_NE(record, nullptr);
  if (!record) return ev;
  ev.bytes = watch.process_heap().bytes;
  ev.flags = record->changeFlags;
  if (record->pPrinterName) ev.printer = record->pPrinterName;
  if (record->pDriverName) ev.driver = record->pDriverName;
  ev.printerStatus = record->printerStatus;
  COUPM_PrinterNotifier::FreeEventStruct(items, record);
  return ev;
}

// "Label Printer" and "Orbell Test Driver" with their terminators.
constexpr int64_t kPrinterNameBytes = 28, kDriverNameBytes = 38;

TEST_F(PrinterNotifier, DiscardedChangesAreFetchedAgainInFullAndThenSinglyAgain) {
  COUPM_PrinterNotifier n(kPrinter);
  ASSERT_TRUE(n.isValid());
  ASSERT_TRUE(ChangeInOtherProcess({"spool", "Label Printer", "100"}));  // more than the spooler keeps
  Event ev = Next(n);
  ASSERT_TRUE(ev.ok);
  EXPECT_EQ(ev.flags, DWORD(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB));
  // The whole state: the printer's name, driver and status, and per job its printer's name and status.
  EXPECT_EQ(ev.bytes, 232 + kPrinterNameBytes + kDriverNameBytes + 100 * kPrinterNameBytes);
  EXPECT_EQ(ev.printer, kPrinter);
  EXPECT_EQ(ev.driver, kDriver);

  ASSERT_TRUE(ChangeInOtherProcess({"pause", "Label Printer"}));
  ev = Next(n);
  ASSERT_TRUE(ev.ok);
  EXPECT_EQ(ev.flags, DWORD(PRINTER_CHANGE_SET_PRINTER));
  EXPECT_EQ(ev.bytes, 232) << "the status alone: the options are back without the refresh";
  EXPECT_EQ(ev.printerStatus, DWORD(PRINTER_STATUS_PAUSED));
}

TEST_F(PrinterNotifier, ServerNotifierSeesPrintersAddedAndNothingElse) {
  COUPM_PrinterNotifier server(nullptr);
  ASSERT_TRUE(server.isValid());
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Second Printer", "Orbell Test Driver"}));
  Event ev = Next(server);
  ASSERT_TRUE(ev.ok);
  EXPECT_EQ(ev.flags, DWORD(PRINTER_CHANGE_ADD_PRINTER));
  EXPECT_EQ(ev.printer, u"Second Printer");
  EXPECT_EQ(ev.driver, kDriver);

  // A pause changes the status the server asked for, but no change of its filter happened.
  ASSERT_TRUE(ChangeInOtherProcess({"pause", "Label Printer"}));
  EXPECT_FALSE(Next(server).ok);

  ASSERT_TRUE(ChangeInOtherProcess({"delete", "Second Printer"}));
  ev = Next(server);
  ASSERT_TRUE(ev.ok);
  EXPECT_EQ(ev.flags, DWORD(PRINTER_CHANGE_DELETE_PRINTER));
}

TEST_F(PrinterNotifier, NotifierOfAMissingPrinterIsInvalid) {
  COUPM_PrinterNotifier n(u"No Such Printer");
  EXPECT_FALSE(n.isValid());
  EXPECT_EQ(static_cast<HANDLE>(n), INVALID_HANDLE_VALUE);
  COU_PortableStruct items;
  EXPECT_FALSE(n.NextEvent(items));
}

}  // namespace
