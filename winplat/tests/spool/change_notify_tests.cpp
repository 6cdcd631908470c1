// Printer change notifications: a handle of one process is signalled by the changes another process
// makes to the printer, the server's printers and their jobs, and tells which changes and fields.
#include <map>
#include <string>
#include <vector>

#include "base/handles.h"
#include "spool_fixture.h"
#include "testkit/child.h"

using namespace spooltest;
using testkit::u16;

namespace {

constexpr DWORD kWaitMs = 10000;  // bound for a change that another process makes

HANDLE open_in_child(std::u16string name) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  return OpenPrinterW(name.data(), &h, &all) ? h : nullptr;
}

bool set_info_2(HANDLE h, const std::u16string* new_name, const std::u16string* comment) {
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buf(needed);
  if (!GetPrinterW(h, 2, buf.data(), needed, &needed)) return false;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  if (new_name) info->pPrinterName = const_cast<LPWSTR>(new_name->c_str());
  if (comment) info->pComment = const_cast<LPWSTR>(comment->c_str());
  return SetPrinterW(h, 2, buf.data(), 0);
}

bool spool_one(HANDLE h) {
  std::u16string doc = u"Label", datatype = u"RAW";
  DOC_INFO_1W d{doc.data(), nullptr, datatype.data()};
  return StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&d)) && EndDocPrinter(h);
}

// args: operation, printer, [argument]. Exit 0 when the operation worked.
//   comment P TEXT | pause P | rename P NEW | delete P | add P | spool P COUNT | deletejob P ID |
//   toggle P ID COUNT (pauses and resumes the job COUNT times)
TESTKIT_CHILD(spool_change) {
  const std::string& op = args.at(0);
  std::u16string printer = u16(args.at(1));
  if (op == "add") return testkit::create_test_printer(printer, kDriver, u"FILE:") == printer ? 0 : 1;
  HANDLE h = open_in_child(printer);
  if (!h) return 2;
  bool ok = false;
  if (op == "comment") {
    std::u16string text = u16(args.at(2));
    ok = set_info_2(h, nullptr, &text);
  } else if (op == "pause") {
    ok = SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE);
  } else if (op == "rename") {
    std::u16string to = u16(args.at(2));
    ok = set_info_2(h, &to, nullptr);
  } else if (op == "delete") {
    ok = DeletePrinter(h);
  } else if (op == "spool") {
    ok = true;
    for (int i = 0, n = std::stoi(args.at(2)); i < n && ok; ++i) ok = spool_one(h);
  } else if (op == "toggle") {
    ok = true;
    DWORD job = DWORD(std::stoul(args.at(2)));
    for (int i = 0, n = std::stoi(args.at(3)); i < n && ok; ++i)
      ok = SetJobW(h, job, 0, nullptr, i % 2 ? JOB_CONTROL_RESUME : JOB_CONTROL_PAUSE);
  } else if (op == "deletejob") {
    ok = SetJobW(h, DWORD(std::stoul(args.at(2))), 0, nullptr, JOB_CONTROL_DELETE);
  }
  ClosePrinter(h);
  return ok ? 0 : 3;
}

// What the printer classes ask for: names, driver and status of printers, printer and status of jobs.
struct Options {
  WORD printer_fields[3] = {PRINTER_NOTIFY_FIELD_PRINTER_NAME, PRINTER_NOTIFY_FIELD_DRIVER_NAME,
                            PRINTER_NOTIFY_FIELD_STATUS};
  WORD job_fields[2] = {JOB_NOTIFY_FIELD_PRINTER_NAME, JOB_NOTIFY_FIELD_STATUS};
  PRINTER_NOTIFY_OPTIONS_TYPE types[2] = {{PRINTER_NOTIFY_TYPE, 0, 0, 0, 3, printer_fields},
                                          {JOB_NOTIFY_TYPE, 0, 0, 0, 2, job_fields}};
  PRINTER_NOTIFY_OPTIONS options{2, 0, 2, types};
  Options(const Options&) = delete;
  Options() = default;
  explicit Options(DWORD type_count) { options.Count = type_count; }
};

// One notification entry as the test reads it: a text or a number.
struct Seen {
  WORD type = 0;
  WORD field = 0;
  DWORD id = 0;
  std::u16string text;
  DWORD number = 0;
};

bool is_text(WORD type, WORD field) {
  return type == PRINTER_NOTIFY_TYPE ? field != PRINTER_NOTIFY_FIELD_STATUS : field != JOB_NOTIFY_FIELD_STATUS;
}

struct Next {
  BOOL ok = FALSE;
  DWORD change = 0;
  DWORD flags = 0;
  bool with_info = false;
  std::vector<Seen> entries;
};

Next next(HANDLE n, PRINTER_NOTIFY_OPTIONS* options = nullptr) {
  Next out;
  void* raw = reinterpret_cast<void*>(1);
  out.ok = FindNextPrinterChangeNotification(n, &out.change, options, &raw);
  auto* info = static_cast<PPRINTER_NOTIFY_INFO>(raw);
  if (!out.ok || !info) return out;
  out.with_info = true;
  out.flags = info->Flags;
  EXPECT_EQ(info->Version, 2u);
  for (DWORD i = 0; i < info->Count; ++i) {
    const auto& d = info->aData[i];
    Seen s{d.Type, d.Field, d.Id, {}, 0};
    if (is_text(d.Type, d.Field)) {
      const auto* p = static_cast<const char16_t*>(d.NotifyData.Data.pBuf);
      EXPECT_EQ(d.NotifyData.Data.cbBuf, (std::u16string_view(p).size() + 1) * 2);
      s.text = p;
    } else {
      s.number = d.NotifyData.adwData[0];
    }
    out.entries.push_back(std::move(s));
  }
  EXPECT_TRUE(FreePrinterNotifyInfo(info));
  return out;
}

const Seen* find(const Next& n, WORD type, WORD field, DWORD id = 0) {
  for (const auto& s : n.entries)
    if (s.type == type && s.field == field && (type == PRINTER_NOTIFY_TYPE || s.id == id)) return &s;
  return nullptr;
}

class ChangeNotifyTest : public SpoolTest {
 protected:
  HANDLE watch(HANDLE printer, DWORD filter, PRINTER_NOTIFY_OPTIONS* options) {
    HANDLE n = FindFirstPrinterChangeNotification(printer, filter, 0, options);
    if (n != INVALID_HANDLE_VALUE) notifiers_.push_back(n);
    return n;
  }
  void TearDown() override {
    for (HANDLE n : notifiers_) FindClosePrinterChangeNotification(n);
    SpoolTest::TearDown();
  }

 private:
  std::vector<HANDLE> notifiers_;
};

TEST_F(ChangeNotifyTest, ArgumentsThatAreRefused) {
  HANDLE printer = open();
  ASSERT_NE(printer, nullptr);
  Options bad_version, bad_type, no_types(0);
  bad_version.options.Version = 1;
  bad_type.types[1].Type = 5;
  no_types.options.pTypes = nullptr;
  no_types.options.Count = 1;
  struct Case {
    const char* what;
    HANDLE printer;
    DWORD filter, options;
    PRINTER_NOTIFY_OPTIONS* notify;
    DWORD error;
  } cases[] = {
      {"no printer handle", reinterpret_cast<HANDLE>(0x1234), PRINTER_CHANGE_ALL, 0, nullptr, ERROR_INVALID_HANDLE},
      {"options other than 0", printer, PRINTER_CHANGE_ALL, 1, nullptr, ERROR_INVALID_PARAMETER},
      {"no filter and no fields", printer, 0, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"unknown change bits", printer, 0x00080000u, 0, nullptr, ERROR_INVALID_PARAMETER},
      {"options version 1", printer, 0, 0, &bad_version.options, ERROR_INVALID_PARAMETER},
      {"a notify type 5", printer, 0, 0, &bad_type.options, ERROR_INVALID_PARAMETER},
      {"types without their array", printer, 0, 0, &no_types.options, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(FindFirstPrinterChangeNotification(c.printer, c.filter, c.options, c.notify), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }

  DWORD change = 0;
  EXPECT_FALSE(FindNextPrinterChangeNotification(printer, &change, nullptr, nullptr)) << "a printer handle";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  PRINTER_NOTIFY_INFO forged{};
  EXPECT_FALSE(FreePrinterNotifyInfo(&forged));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(FreePrinterNotifyInfo(nullptr));

  size_t handles = winplat::handle_count();
  HANDLE n = FindFirstPrinterChangeNotification(printer, PRINTER_CHANGE_ALL, 0, nullptr);
  ASSERT_NE(n, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WaitForSingleObject(n, 0), DWORD(WAIT_TIMEOUT)) << "nothing changed yet";
  EXPECT_TRUE(FindClosePrinterChangeNotification(n));
  EXPECT_EQ(winplat::handle_count(), handles);
  EXPECT_FALSE(FindClosePrinterChangeNotification(n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// The printer's notifier sees another process change, rename and delete the printer and spool and
// delete its jobs; the server's notifier sees printers come and go and the fields it asked for change.
TEST_F(ChangeNotifyTest, ChangesMadeByAnotherProcessSignalWithTheirFlagsAndFields) {
  HANDLE printer = open(kPrinter, PRINTER_ALL_ACCESS);
  HANDLE server = open(u"", SERVER_ACCESS_ENUMERATE);
  ASSERT_NE(printer, nullptr);
  ASSERT_NE(server, nullptr);
  Options printer_options, server_options(1);
  HANDLE n = watch(printer, 0xFF06, &printer_options.options);
  HANDLE s = watch(server, 5, &server_options.options);
  ASSERT_NE(n, INVALID_HANDLE_VALUE) << GetLastError();
  ASSERT_NE(s, INVALID_HANDLE_VALUE) << GetLastError();
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  // A pause: the wait is woken while the other process works. Only the status of the asked-for
  // fields changed; the server's handle asked for it too, though not for settings changes.
  auto child = testkit::start_child("spool_change", {"pause", "Label Printer"});
  HANDLE both[2] = {stop, n};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kWaitMs), DWORD(WAIT_OBJECT_0 + 1));
  ASSERT_EQ(child.wait(), 0);
  Next got = next(n);
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_SET_PRINTER));
  ASSERT_EQ(got.entries.size(), 1u);
  EXPECT_EQ(got.entries[0].field, PRINTER_NOTIFY_FIELD_STATUS);
  EXPECT_EQ(got.entries[0].number, DWORD(PRINTER_STATUS_PAUSED));
  EXPECT_EQ(WaitForSingleObject(n, 0), DWORD(WAIT_TIMEOUT)) << "fetching resets the handle";
  ASSERT_EQ(WaitForSingleObject(s, 0), DWORD(WAIT_OBJECT_0));
  got = next(s);
  EXPECT_EQ(got.change, 0u) << "not in the server's filter";
  ASSERT_EQ(got.entries.size(), 1u);
  EXPECT_EQ(got.entries[0].number, DWORD(PRINTER_STATUS_PAUSED));

  // A comment: a settings change with none of the fields.
  ASSERT_EQ(testkit::run_child("spool_change", {"comment", "Label Printer", "Shelf 3"}), 0);
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(n);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_SET_PRINTER));
  EXPECT_TRUE(got.with_info);
  EXPECT_TRUE(got.entries.empty());
  EXPECT_EQ(WaitForSingleObject(s, 0), DWORD(WAIT_TIMEOUT));

  // A job spooled and then deleted.
  ASSERT_EQ(testkit::run_child("spool_change", {"spool", "Label Printer", "1"}), 0);
  auto jobs = testkit::list_jobs(kPrinter);
  ASSERT_EQ(jobs.size(), 1u);
  DWORD job = jobs[0].id;
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(n);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB));
  ASSERT_NE(find(got, JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_PRINTER_NAME, job), nullptr);
  EXPECT_EQ(find(got, JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_PRINTER_NAME, job)->text, kPrinter);
  EXPECT_NE(find(got, JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_STATUS, job), nullptr);
  ASSERT_EQ(testkit::run_child("spool_change", {"deletejob", "Label Printer", std::to_string(job)}), 0);
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(n);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_DELETE_JOB));
  ASSERT_NE(find(got, JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_STATUS, job), nullptr);
  EXPECT_EQ(find(got, JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_STATUS, job)->number, DWORD(JOB_STATUS_DELETED));

  // A rename reports the new name; the handles follow the printer under it.
  ASSERT_EQ(testkit::run_child("spool_change", {"rename", "Label Printer", "Shelf Printer"}), 0);
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(n);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_SET_PRINTER));
  ASSERT_NE(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME), nullptr);
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME)->text, u"Shelf Printer");
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DRIVER_NAME), nullptr) << "unchanged";
  ASSERT_EQ(WaitForSingleObject(s, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(s);
  ASSERT_NE(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME), nullptr);
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME)->text, u"Shelf Printer");
  auto info = two_calls([&](BYTE* p, DWORD cb, DWORD* need) { return GetPrinterW(printer, 2, p, cb, need); });
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pPrinterName), u"Shelf Printer");
  EXPECT_EQ(std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pComment), u"Shelf 3");

  // Another printer added and the renamed one deleted: the server sees both, the printer its end.
  ASSERT_EQ(testkit::run_child("spool_change", {"add", "Second Printer"}), 0);
  ASSERT_EQ(WaitForSingleObject(s, kWaitMs), DWORD(WAIT_OBJECT_0));
  got = next(s);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_ADD_PRINTER));
  ASSERT_NE(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME), nullptr);
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME)->text, u"Second Printer");
  ASSERT_NE(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DRIVER_NAME), nullptr);
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DRIVER_NAME)->text, kDriver);
  ASSERT_NE(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_STATUS), nullptr);
  EXPECT_EQ(find(got, PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_STATUS)->number, 0u);
  EXPECT_EQ(WaitForSingleObject(n, 0), DWORD(WAIT_TIMEOUT)) << "another printer's addition";

  ASSERT_EQ(testkit::run_child("spool_change", {"delete", "Shelf Printer"}), 0);
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(next(n).change, DWORD(PRINTER_CHANGE_DELETE_PRINTER));
  ASSERT_EQ(WaitForSingleObject(s, kWaitMs), DWORD(WAIT_OBJECT_0));
  EXPECT_EQ(next(s).change, DWORD(PRINTER_CHANGE_DELETE_PRINTER));
  CloseHandle(stop);
}

// A whole wait's worth of notifiers: the stop event, the server's and 62 printers'. The wait names the
// printer another process changed.
TEST_F(ChangeNotifyTest, SixtyFourHandlesInOneWaitNameThePrinterThatChanged) {
  constexpr int kPrinters = 62, kChanged = 40;
  std::vector<HANDLE> wait_list{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
  for (int i = 0; i < kPrinters; ++i) {
    std::u16string name = u"Printer " + u16(std::to_string(i));
    ASSERT_EQ(testkit::create_test_printer(name, kDriver, u"FILE:"), name);
    Options options;
    wait_list.push_back(watch(open(name), 0xFF06, &options.options));
    ASSERT_NE(wait_list.back(), INVALID_HANDLE_VALUE);
  }
  wait_list[1] = watch(open(u"", SERVER_ACCESS_ENUMERATE), 5, nullptr);  // after the printers were added
  ASSERT_EQ(wait_list.size(), size_t(MAXIMUM_WAIT_OBJECTS));
  EXPECT_EQ(WaitForMultipleObjects(DWORD(wait_list.size()), wait_list.data(), FALSE, 0), DWORD(WAIT_TIMEOUT));
  ASSERT_EQ(testkit::run_child("spool_change", {"pause", "Printer " + std::to_string(kChanged)}), 0);
  EXPECT_EQ(WaitForMultipleObjects(DWORD(wait_list.size()), wait_list.data(), FALSE, kWaitMs),
            DWORD(WAIT_OBJECT_0 + 2 + kChanged));
  EXPECT_EQ(next(wait_list[2 + kChanged]).change, DWORD(PRINTER_CHANGE_SET_PRINTER));
  EXPECT_EQ(WaitForMultipleObjects(DWORD(wait_list.size()), wait_list.data(), FALSE, 0), DWORD(WAIT_TIMEOUT));
  CloseHandle(wait_list[0]);
}

// Without fields the handle reports the filter's bits only and no information block.
TEST_F(ChangeNotifyTest, AFilterWithoutFieldsSeesOnlyItsChanges) {
  HANDLE printer = open(kPrinter, PRINTER_ALL_ACCESS);
  HANDLE n = watch(printer, PRINTER_CHANGE_ADD_JOB, nullptr);
  ASSERT_NE(n, INVALID_HANDLE_VALUE);
  ASSERT_EQ(testkit::run_child("spool_change", {"comment", "Label Printer", "Other"}), 0);
  EXPECT_EQ(WaitForSingleObject(n, 200), DWORD(WAIT_TIMEOUT)) << "settings are not in the filter";
  ASSERT_EQ(testkit::run_child("spool_change", {"spool", "Label Printer", "1"}), 0);
  ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
  Next got = next(n);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_ADD_JOB)) << "the job's later setting is not in the filter";
  EXPECT_FALSE(got.with_info);
}

// A flood of changes is not kept entry by entry: the next answer says changes were discarded, and a
// refresh brings the whole state with the flags of what happened. Both bounds: more changed jobs than
// a handle keeps, and more changes to one job than the machine's log holds.
TEST_F(ChangeNotifyTest, AFloodIsReportedAsDiscardedAndARefreshGivesTheWholeState) {
  struct Case {
    const char* what;
    int jobs_before;  // spooled before the handle is made
    std::vector<std::string> child;
    DWORD change;
    int jobs_after;
  } cases[] = {
      {"100 jobs", 0, {"spool", "Label Printer", "100"}, PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB, 100},
      {"300 changes of one job", 1, {"toggle", "Label Printer", "", "300"}, PRINTER_CHANGE_SET_JOB, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE printer = open(kPrinter, PRINTER_ALL_ACCESS);
    for (int i = 0; i < c.jobs_before; ++i) ASSERT_TRUE(spool_one(printer));
    for (auto& arg : c.child)
      if (arg.empty()) arg = std::to_string(testkit::list_jobs(kPrinter).at(0).id);
    Options options;
    HANDLE n = watch(printer, 0xFF06, &options.options);
    ASSERT_NE(n, INVALID_HANDLE_VALUE);
    ASSERT_EQ(testkit::run_child("spool_change", c.child), 0);
    ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));

    Next got = next(n);
    ASSERT_TRUE(got.with_info);
    EXPECT_EQ(got.flags, DWORD(PRINTER_NOTIFY_INFO_DISCARDED));
    EXPECT_TRUE(got.entries.empty());
    EXPECT_EQ(got.change, c.change);
    EXPECT_EQ(WaitForSingleObject(n, 0), DWORD(WAIT_TIMEOUT)) << "quiet until refreshed";
    got = next(n);
    EXPECT_EQ(got.flags, DWORD(PRINTER_NOTIFY_INFO_DISCARDED)) << "still discarded without the refresh";

    PRINTER_NOTIFY_OPTIONS refresh{2, PRINTER_NOTIFY_OPTIONS_REFRESH, 0, nullptr};
    got = next(n, &refresh);
    ASSERT_TRUE(got.with_info);
    EXPECT_EQ(got.flags, 0u);
    EXPECT_EQ(got.change, c.change);
    EXPECT_EQ(got.entries.size(), size_t(3 + 2 * c.jobs_after)) << "the printer's three fields, two per job";
    std::map<DWORD, int> per_job;
    for (const auto& e : got.entries)
      if (e.type == JOB_NOTIFY_TYPE) ++per_job[e.id];
    EXPECT_EQ(per_job.size(), size_t(c.jobs_after));

    got = next(n);
    EXPECT_EQ(got.flags, 0u) << "back to single changes";
    EXPECT_EQ(got.change, 0u);
    EXPECT_TRUE(got.entries.empty());
    ASSERT_EQ(testkit::run_child("spool_change", {"pause", "Label Printer"}), 0);
    ASSERT_EQ(WaitForSingleObject(n, kWaitMs), DWORD(WAIT_OBJECT_0));
    got = next(n);
    EXPECT_EQ(got.change, DWORD(PRINTER_CHANGE_SET_PRINTER));
    EXPECT_EQ(got.entries.size(), 1u) << "the status alone";
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_RESUME));
    ASSERT_TRUE(SetPrinterW(printer, 0, nullptr, PRINTER_CONTROL_PURGE));
  }
}

// Each asked-for field comes as its kind: texts and byte blocks as cbBuf and pBuf, numbers in
// adwData[0]; a job's entries carry the job id.
TEST_F(ChangeNotifyTest, ARefreshReportsEachFieldAsItsKind) {
  HANDLE printer = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(printer, nullptr);
  std::u16string comment = u"Shelf 3", location = u"Hall B";
  ASSERT_TRUE(set_info_2(printer, nullptr, &comment));
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(printer, 2, p, cb, n); });
  reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pLocation = location.data();
  DEVMODEW dm{};
  dm.dmSize = sizeof(DEVMODEW);
  reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode = &dm;
  ASSERT_TRUE(SetPrinterW(printer, 2, buf.data(), 0));
  std::u16string doc = u"Doc A", datatype = u"RAW";
  DOC_INFO_1W d{doc.data(), nullptr, datatype.data()};
  DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&d));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(EndDocPrinter(printer));
  WCHAR user[64] = {};
  DWORD user_len = 64;
  ASSERT_TRUE(GetUserNameW(user, &user_len));

  struct Case {
    WORD type, field;
    const char16_t* text;  // nullptr: a number or bytes
    DWORD number_or_size;
  } cases[] = {
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINTER_NAME, kPrinter, 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PORT_NAME, u"FILE:", 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DRIVER_NAME, kDriver, 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_COMMENT, u"Shelf 3", 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_LOCATION, u"Hall B", 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DEVMODE, nullptr, 220},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRINT_PROCESSOR, u"winprint", 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_DATATYPE, u"RAW", 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR, nullptr, 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_PRIORITY, nullptr, 1},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_STATUS, nullptr, 0},
      {PRINTER_NOTIFY_TYPE, PRINTER_NOTIFY_FIELD_CJOBS, nullptr, 1},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_PRINTER_NAME, kPrinter, 0},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_USER_NAME, user, 0},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_DATATYPE, u"RAW", 0},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_DOCUMENT, u"Doc A", 0},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_POSITION, nullptr, 1},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_SUBMITTED, nullptr, sizeof(SYSTEMTIME)},
      {JOB_NOTIFY_TYPE, JOB_NOTIFY_FIELD_SECURITY_DESCRIPTOR, nullptr, 0},
  };
  std::vector<WORD> printer_fields, job_fields;
  for (const auto& c : cases) (c.type == PRINTER_NOTIFY_TYPE ? printer_fields : job_fields).push_back(c.field);
  PRINTER_NOTIFY_OPTIONS_TYPE types[2] = {
      {PRINTER_NOTIFY_TYPE, 0, 0, 0, DWORD(printer_fields.size()), printer_fields.data()},
      {JOB_NOTIFY_TYPE, 0, 0, 0, DWORD(job_fields.size()), job_fields.data()}};
  PRINTER_NOTIFY_OPTIONS options{2, 0, 2, types};
  HANDLE n = watch(printer, 0, &options);
  ASSERT_NE(n, INVALID_HANDLE_VALUE);

  PRINTER_NOTIFY_OPTIONS refresh{2, PRINTER_NOTIFY_OPTIONS_REFRESH, 0, nullptr};
  void* raw = nullptr;
  ASSERT_TRUE(FindNextPrinterChangeNotification(n, nullptr, &refresh, &raw));
  auto* info = static_cast<PPRINTER_NOTIFY_INFO>(raw);
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->Count, DWORD(std::size(cases)));
  for (DWORD i = 0; i < info->Count; ++i) {
    const auto& got = info->aData[i];
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "type " << c.type << " field " << c.field);
    EXPECT_EQ(got.Type, c.type);
    EXPECT_EQ(got.Field, c.field);
    if (c.type == JOB_NOTIFY_TYPE) {
      EXPECT_EQ(got.Id, job);
    }
    bool bytes =
        c.text ||
        c.field == (c.type == PRINTER_NOTIFY_TYPE ? PRINTER_NOTIFY_FIELD_DEVMODE : JOB_NOTIFY_FIELD_SUBMITTED) ||
        c.field == PRINTER_NOTIFY_FIELD_SECURITY_DESCRIPTOR;
    if (c.text) {
      EXPECT_EQ(got.NotifyData.Data.cbBuf, (std::u16string_view(c.text).size() + 1) * 2);
      EXPECT_EQ(std::u16string(static_cast<const char16_t*>(got.NotifyData.Data.pBuf)), c.text);
    } else if (bytes) {
      EXPECT_EQ(got.NotifyData.Data.cbBuf, c.number_or_size);
      EXPECT_EQ(got.NotifyData.Data.pBuf == nullptr, c.number_or_size == 0);
    } else {
      EXPECT_EQ(got.NotifyData.adwData[0], c.number_or_size);
    }
  }
  EXPECT_TRUE(FreePrinterNotifyInfo(info));
  EXPECT_FALSE(FreePrinterNotifyInfo(info)) << "freed already";
}

}  // namespace
