// AddPrinterW, DeletePrinter and SetPrinterW (with renames).
#include "spool_fixture.h"

using namespace spooltest;

namespace {

// Adds, changes, renames and deletes printers, and checks both the refusals and what is left
// afterwards. Info describes a valid new printer, a test overrides the field it is about, and
// add() passes the result to AddPrinterW. Results are then read through other calls, such as
// GetPrinterW, a fresh open or the registry, instead of trusting the return value. Many checks
// depend on order, since a handle, a queued job or a changed user carries over to the following
// steps.
class PrinterAdminTest : public SpoolTest {
 protected:
  // Owns the strings that the API's record merely points to. The defaults make a printer that can
  // be added, so a test names just what it wants to differ.
  struct Info {
    std::u16string name = u"New Printer", driver = kDriver, port = u"LPT1:", processor = u"winprint";
    // The pointers refer to this object's strings and are valid while it lives and its strings are
    // unchanged. Fields not set here stay null or zero.
    PRINTER_INFO_2W get() {
      PRINTER_INFO_2W i{};
      i.pPrinterName = name.data();
      i.pDriverName = driver.data();
      i.pPortName = port.data();
      i.pPrintProcessor = processor.data();
      return i;
    }
  };
  // Taking info by value keeps the strings alive for the whole call and leaves the caller's case
  // untouched. Gives null on failure, with the reason in the last error.
  static HANDLE add(Info info) {
    PRINTER_INFO_2W i = info.get();
    return AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&i));
  }
};

// Each case breaks one field of a valid printer, so the error can be traced to that field.
TEST_F(PrinterAdminTest, AddPrinterChecksNameDriverPortAndRights) {
  struct Case {
    const char* what;
    Info info;
    DWORD error;
  };
  // Names are compared without regard to case, so the third and fourth case collide with the same
  // printer. A backslash, a comma and an empty name are refused as names.
  const Case cases[] = {
      {"unknown driver", {.driver = u"No Such Driver"}, ERROR_UNKNOWN_PRINTER_DRIVER},
      {"unknown port", {.port = u"USB009"}, ERROR_UNKNOWN_PORT},
      {"existing name", {.name = kPrinter}, ERROR_PRINTER_ALREADY_EXISTS},
      {"existing name, other case", {.name = u"LABEL PRINTER"}, ERROR_PRINTER_ALREADY_EXISTS},
      {"backslash", {.name = u"A\\B"}, ERROR_INVALID_PRINTER_NAME},
      {"comma", {.name = u"A,B"}, ERROR_INVALID_PRINTER_NAME},
      {"empty name", {.name = u""}, ERROR_INVALID_PRINTER_NAME},
      {"unknown print processor", {.processor = u"orbproc"}, ERROR_UNKNOWN_PRINTPROCESSOR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, as two neighbouring cases may expect the same error.
    SetLastError(0);
    EXPECT_EQ(add(c.info), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Comes last because the lower rights stay in force. The default printer used here is valid, so
  // the refusal can come from the rights alone.
  become_user("Guest");
  EXPECT_EQ(add({}), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

// Reads the registry directly, without the spooler, to see that the settings are where other
// programs look for them.
TEST_F(PrinterAdminTest, AddedPrinterIsStoredWhereWindowsKeepsIt) {
  HANDLE h = add({});
  ASSERT_NE(h, nullptr) << GetLastError();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\New Printer", 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR text[64] = {};
  // The size goes in as the room in bytes and comes back as the length of the value, so it has to
  // be set again before the second query.
  DWORD size = sizeof text, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Printer Driver", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), kDriver);
  size = sizeof text;
  EXPECT_EQ(RegQueryValueExW(key, u"Port", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"LPT1:");
  RegCloseKey(key);
  // The handle AddPrinter returns has full access.
  EXPECT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_TRUE(ClosePrinter(h));
}

// Without jobs nothing delays the deletion: the name is gone at once, and the handle that is still
// open reports a deleted printer.
TEST_F(PrinterAdminTest, DeletePrinterWithoutJobsRemovesItAtOnce) {
  HANDLE use = open(kPrinter, PRINTER_ACCESS_USE);
  EXPECT_FALSE(DeletePrinter(use));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_TRUE(DeletePrinter(h));
  EXPECT_EQ(open(kPrinter), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  DWORD needed = 0;
  // The old handle is still recognised, so the error is that of a deleted printer and not that of
  // an invalid handle.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DELETED));
}

// Follows a deletion through its two stages: the printer stays readable while a job is queued, and
// disappears with its last job.
TEST_F(PrinterAdminTest, DeletePrinterWithQueuedJobsMarksItPendingDeletion) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  DOC_INFO_1W doc{nullptr, nullptr, nullptr};
  // A document started and ended without any data is enough to leave one job in the queue.
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(h));

  ASSERT_TRUE(DeletePrinter(h));
  auto info = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  // The flag is masked out, so other status bits do not disturb the check.
  EXPECT_EQ(p2->Status & PRINTER_STATUS_PENDING_DELETION, DWORD(PRINTER_STATUS_PENDING_DELETION));
  EXPECT_EQ(p2->cJobs, 1u);
  // No new documents, and a second delete reports the deletion under way.
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc)), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DELETED));
  EXPECT_FALSE(DeletePrinter(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_DELETED));

  // The same handle may still remove the job, and this removal completes the deletion asked for
  // earlier.
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(open(kPrinter), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

// A level 2 change is made by reading the record, altering fields and handing the whole buffer
// back.
TEST_F(PrinterAdminTest, SetPrinterLevel2NeedsAdministerAndKeepsWhatItIsGiven) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  std::u16string comment = u"Shelf 3", location = u"Warehouse";
  // The record now points to strings outside its buffer; they have to live until the last
  // SetPrinterW that uses it.
  info->pComment = comment.data();
  info->pLocation = location.data();

  HANDLE use = open(kPrinter, PRINTER_ACCESS_USE);
  // Tried before the permitted change, with the very same record, so that only the handle's access
  // differs.
  EXPECT_FALSE(SetPrinterW(use, 2, buf.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

  ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0)) << GetLastError();
  // Use access is enough for reading, and another handle sees the change too.
  auto after = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(use, 2, p, cb, n); });
  auto* got = reinterpret_cast<PRINTER_INFO_2W*>(after.data());
  EXPECT_EQ(std::u16string(got->pComment), comment);
  EXPECT_EQ(std::u16string(got->pLocation), location);

  std::u16string bad_port = u"NOPORT:";
  // The rest of the record was just accepted, so the unknown port is the one reason for this
  // refusal.
  info->pPortName = bad_port.data();
  EXPECT_FALSE(SetPrinterW(h, 2, buf.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
}

// A new name in PRINTER_INFO_2 renames the printer: its data and jobs go with it, handles keep
// working, the old name is free.
TEST_F(PrinterAdminTest, SetPrinterLevel2WithAnotherNameRenamesThePrinter) {
  // This handle is opened under the old name and kept through the rename; most later checks go
  // through it.
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  // A second printer is needed so that its name is taken when the refused names are tried.
  ASSERT_NE(add(Info{}), nullptr);
  DWORD id = 0x01020304;
  // A value and, below, a queued job are attached first, to see whether they follow the new name.
  ASSERT_EQ(SetPrinterDataExW(h, u"Orbell", u"PrinterID", REG_DWORD, reinterpret_cast<BYTE*>(&id), 4), 0u);
  DOC_INFO_1W doc{nullptr, nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(h));
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());

  // The name rules match those for adding a printer, including the comparison without regard to
  // case.
  struct Case {
    std::u16string name;
    DWORD error;
  } refused[] = {
      {u"New Printer", ERROR_PRINTER_ALREADY_EXISTS},
      {u"new printer", ERROR_PRINTER_ALREADY_EXISTS},
      {u"Back\\slash", ERROR_INVALID_PRINTER_NAME},
      {u"Com,ma", ERROR_INVALID_PRINTER_NAME},
      {u"", ERROR_INVALID_PRINTER_NAME},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(testkit::u8(c.name));
    info->pPrinterName = c.name.data();
    // The refusals come before the real rename and use the same record, so they also must not have
    // changed the printer on the way.
    EXPECT_FALSE(SetPrinterW(h, 2, buf.data(), 0));
    EXPECT_EQ(GetLastError(), c.error);
  }

  std::u16string renamed = u"Shelf Printer";
  info->pPrinterName = renamed.data();
  ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0)) << GetLastError();
  auto after = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(after.data())->pPrinterName), renamed);
  DWORD type = 0, got = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataExW(h, u"Orbell", u"PrinterID", &type, reinterpret_cast<BYTE*>(&got), 4, &needed), 0u);
  EXPECT_EQ(got, id);
  // The number is asserted first because the next line reads the first job. Its id must be the one
  // given before the rename.
  ASSERT_EQ(testkit::list_jobs(renamed).size(), 1u);
  EXPECT_EQ(testkit::list_jobs(renamed)[0].id, job);
  EXPECT_TRUE(testkit::list_jobs(kPrinter).empty());
  HANDLE by_new = open(renamed);
  EXPECT_NE(by_new, nullptr);
  // The old name no longer opens, so it is not kept as an alias for the new one.
  EXPECT_EQ(open(kPrinter), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(PrinterAdminTest, PrinterControlCommandsChangeTheStatus) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  // Reads the status anew on each use and returns it by value, as the buffer it came from ends
  // with the lambda.
  auto status = [&] {
    auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
    return reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Status;
  };
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE));
  EXPECT_EQ(status(), DWORD(PRINTER_STATUS_PAUSED));
  ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_RESUME));
  // The entire status is compared, so resuming has to leave no other bit behind.
  EXPECT_EQ(status(), 0u);
  // PRINTER_CONTROL_SET_STATUS takes the status in the pointer argument.
  ASSERT_TRUE(SetPrinterW(h, 0, reinterpret_cast<BYTE*>(uintptr_t(PRINTER_STATUS_PAPER_OUT)), PRINTER_CONTROL_SET_STATUS));
  EXPECT_EQ(status(), DWORD(PRINTER_STATUS_PAPER_OUT));
  // A number outside the defined printer commands is refused as a command.
  EXPECT_FALSE(SetPrinterW(h, 0, nullptr, 77));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_COMMAND));
}

}  // namespace
