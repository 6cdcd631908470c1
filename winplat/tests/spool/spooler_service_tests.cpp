// The spooler service despooling: jobs submitted by other processes reach the monitor's port in order,
// as their submitter, with what a write did not take offered again; job controls from other processes
// and from the monitor; the port closed when the printer goes and when the service stops.
#include <gtest/gtest.h>
#include <winsplp.h>

#include <winplat/control.h>
#include <winplat/spool_control.h>

#include <filesystem>
#include <string>

#include "spooler_fixture.h"
#include "testkit/child.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

using namespace spooltest;

namespace {

// args: account, printer, document, data. Exit code: the spooled job's id (a fresh machine's ids are
// small), 0 when it could not be spooled.
TESTKIT_CHILD(spooler_submit) {
  // The account is taken on before the printer is opened, so the spool calls below run under it.
  // The tests look for this name as the job's submitter in the port log.
  act_as(args.at(0));
  std::u16string printer = testkit::u16(args.at(1)), document = testkit::u16(args.at(2)), datatype = u"RAW";
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.data(), &h, nullptr)) return 0;
  DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
  DWORD written = 0;
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  // The chain stops at the first failure: without a job nothing is written, and EndDocPrinter runs
  // only after a successful write. ClosePrinter below runs in either case.
  bool ok = job && WritePrinter(h, const_cast<char*>(args.at(3).data()), DWORD(args.at(3).size()), &written) &&
            EndDocPrinter(h);
  ClosePrinter(h);
  // A short write and an id of 256 or more both give 0, the same as a failed submission, so a
  // usable result lies between 1 and 255.
  return ok && written == args.at(3).size() && job < 256 ? int(job) : 0;
}

// args: account, printer, job id, JOB_CONTROL_* command. Exit 0 when SetJobW took it.
TESTKIT_CHILD(spooler_control) {
  act_as(args.at(0));
  std::u16string printer = testkit::u16(args.at(1));
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.data(), &h, nullptr)) return 1;
  // Level 0 with a null buffer changes none of the job's fields; only the command is carried out.
  // Exit code 1 means the printer did not open, 2 that the command was refused.
  BOOL ok = SetJobW(h, std::stoul(args.at(2)), 0, nullptr, std::stoul(args.at(3)));
  ClosePrinter(h);
  return ok ? 0 : 2;
}

// Exit 0 when this process may not start a second spooler service on the machine.
TESTKIT_CHILD(spooler_second) {
  // A start that succeeds is the failure case here. The service is stopped again before leaving so
  // that it does not outlive the check.
  if (winplat::StartSpoolerService()) {
    winplat::StopSpoolerService();
    return 1;
  }
  return GetLastError() == ERROR_SERVICE_ALREADY_RUNNING ? 0 : 2;
}

constexpr char kPrinter[] = "Label Printer";
constexpr char16_t kPrinterW[] = u"Label Printer";

// Submits a job as Guest (a plain user) from another process; its job id.
DWORD submit_as_guest(const std::string& document, const std::string& data, const char* printer = kPrinter) {
  // EXPECT_GT records a failure but does not return, so the test goes on with an id that matches
  // no job.
  int job = testkit::run_child("spooler_submit", {"Guest", printer, document, data});
  EXPECT_GT(job, 0);
  return DWORD(job);
}

std::string id(DWORD n) { return std::to_string(n); }

// Reads the status bits from the level 2 record. A printer that cannot be opened or queried gives
// 0xFFFFFFFF, which has every status bit set, so a caller waiting for bits to clear keeps waiting.
DWORD printer_status() {
  std::u16string name = kPrinterW;
  HANDLE h = nullptr;
  DWORD status = 0xFFFFFFFF, needed = 0;
  if (!OpenPrinterW(name.data(), &h, nullptr)) return status;
  // The record and the strings it points to share this one buffer. A printer whose data needs more
  // than 4096 bytes makes GetPrinterW fail and leaves the initial value in place.
  std::vector<BYTE> buf(4096);
  if (GetPrinterW(h, 2, buf.data(), DWORD(buf.size()), &needed))
    status = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->Status;
  ClosePrinter(h);
  return status;
}

bool no_jobs(std::u16string_view printer = kPrinterW) { return testkit::list_jobs(printer).empty(); }

// A job that is no longer listed gives 0, just like a queued job with no status bits. Tests that
// expect bits to be clear therefore check first that the job is still in the list.
DWORD job_status(DWORD job) {
  for (const auto& j : testkit::list_jobs(kPrinterW))
    if (j.id == job) return j.status;
  return 0;
}

// Both jobs are in the spool before the service starts, so the log shows the order in which the
// service picks them, not the order in which they happened to arrive.
TEST_F(SpoolerServiceTest, JobsReachThePortInOrderAsTheirSubmitter) {
  add_printer(kPrinterW, u"TST001");
  DWORD first = submit_as_guest("first", "AAAA");
  DWORD second = submit_as_guest("second", "BBBBBB");
  ASSERT_TRUE(service_.start_in_process()) << GetLastError();
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  EXPECT_EQ(output(), "AAAABBBBBB");
  // One OpenPort line for two jobs shows that the port stays open between them, and there is no
  // ClosePort because the service is still running. In the write lines the first number is what
  // was offered and the second what was taken: "AAAA" gives 4 4.
  std::vector<std::string> expected = {
      "Init 1 -",
      "OpenPort TST001",
      "StartDocPort Label Printer " + id(first) + " 1 first Guest",
      "WritePort 4 4 Guest",
      "EndDocPort " + id(first) + " Guest",
      "StartDocPort Label Printer " + id(second) + " 1 second Guest",
      "WritePort 6 6 Guest",
      "EndDocPort " + id(second) + " Guest",
  };
  EXPECT_EQ(log_lines(), expected);
}

TEST_F(SpoolerServiceTest, APrinterOnAPortNoMonitorListsKeepsItsJobsInTheSpool) {
  add_printer(kPrinterW, u"FILE:");
  ASSERT_TRUE(service_.start_in_process());
  DWORD job = submit_as_guest("kept", "XYZ");
  // There is no event to wait for when nothing should happen, so the service simply gets 300 ms in
  // which it could wrongly take the job.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // This has to hold before the status check means anything, since job_status also gives 0 for a
  // job that has gone.
  ASSERT_EQ(testkit::list_jobs(kPrinterW).size(), 1u);
  EXPECT_EQ(job_status(job) & (JOB_STATUS_PRINTING | JOB_STATUS_PRINTED | JOB_STATUS_ERROR), 0u);
  EXPECT_EQ(testkit::job_bytes(job), (std::vector<uint8_t>{'X', 'Y', 'Z'}));
  EXPECT_FALSE(log_has("OpenPort"));
}

// One setup of the test monitor and the outcome expected for a 20-byte job. When fails is set the
// job must stay listed in error with no output; otherwise it must leave the queue with its data
// complete.
struct WriteCase {
  const char* name;
  DWORD max_write;
  DWORD zero_writes;
  std::vector<std::string> writes;  // the WritePort lines: offered, taken
  bool fails;
};

class SpoolerWriteTest : public SpoolerServiceTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SpoolerWriteTest, WhatAWriteDidNotTakeIsOfferedAgainAndEmptyWritesAreBounded) {
  const WriteCase& c = GetParam();
  add_printer(kPrinterW, u"TST001");
  set_monitor_dword(kPortMonitor, u"MaxWrite", c.max_write);
  set_monitor_dword(kPortMonitor, u"ZeroWrites", c.zero_writes);
  DWORD job = submit_as_guest("doc", "0123456789abcdefghij");
  ASSERT_TRUE(service_.start_in_process());
  // EndDocPort is logged for jobs that print and for jobs that fail, so it serves both kinds of
  // case; an empty queue would never come for a failing one. All WritePort lines of the job
  // precede it.
  ASSERT_TRUE(eventually([&] { return log_has("EndDocPort " + id(job)); }));
  EXPECT_EQ(starting_with(log_lines(), "WritePort"), c.writes);
  if (c.fails) {
    // The error bit alone is not enough: the job must also have left the printing state. This is
    // polled because the status may change only after EndDocPort has been logged.
    ASSERT_TRUE(eventually([&] { return (job_status(job) & (JOB_STATUS_ERROR | JOB_STATUS_PRINTING)) == JOB_STATUS_ERROR; }));
    EXPECT_EQ(output(), "");
  } else {
    ASSERT_TRUE(eventually([] { return no_jobs(); }));
    EXPECT_EQ(output(), "0123456789abcdefghij");
  }
}

std::vector<std::string> repeated(const std::string& line, size_t n) { return std::vector<std::string>(n, line); }

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With MaxWrite 7 the 20 bytes go as 7 of 20, 7 of 13 and 6 of 6. With three empty writes the same
// 20 bytes are offered four times and taken whole at the fourth, as MaxWrite 0 sets no limit. The
// names become part of the test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Writes, SpoolerWriteTest,
    ::testing::Values(
        WriteCase{"PartialWrites", 7, 0, {"WritePort 20 7 Guest", "WritePort 13 7 Guest", "WritePort 6 6 Guest"}, false},
        WriteCase{"ThreeEmptyWritesThenData", 0, 3,
                  joined(repeated("WritePort 20 0 Guest", 3), {"WritePort 20 20 Guest"}), false},
        // The first write and ten more that take nothing, then the job is in error.
        WriteCase{"EmptyWritesWithoutEnd", 0, 1000, repeated("WritePort 20 0 Guest", 11), true}),
    [](const auto& info) { return std::string(info.param.name); });

// machine.ini [spooler] WritePlan cuts the spool file into the writes a test wants its monitor to see.
TEST_F(SpoolerServiceTest, TheWritePlanCutsTheJobIntoItsWrites) {
  add_printer(kPrinterW, u"TST001");
  // The job is 20 bytes long, so a plan of 7 gives 7 + 7 + 6, and a plan of 20 fits it in one
  // write.
  const struct {
    const char* plan;
    std::vector<std::string> writes;
  } cases[] = {
      {"7", {"WritePort 7 7 Guest", "WritePort 7 7 Guest", "WritePort 6 6 Guest"}},
      {"20", {"WritePort 20 20 Guest"}},
      {"0", {"WritePort 20 20 Guest"}},  // no plan a write could follow: the whole file
      {"random:x", {"WritePort 20 20 Guest"}},
  };
  ASSERT_TRUE(service_.start_in_process());
  for (const auto& c : cases) {
    // The service is already running when the plan changes, so the expected writes can only appear
    // if the plan is read anew for a later job.
    winplat::SetMachineSetting("spooler", "WritePlan", c.plan);
    // Starting from an empty log leaves only this job's lines to compare. The monitor opens the
    // file for each line and creates it when missing, so it can be removed between jobs.
    std::filesystem::remove(host(kPortLog));
    DWORD job = submit_as_guest("doc", "0123456789abcdefghij");
    ASSERT_TRUE(eventually([&] { return log_has("EndDocPort " + id(job)); })) << c.plan;
    EXPECT_EQ(starting_with(log_lines(), "WritePort"), c.writes) << c.plan;
  }
}

// machine.ini [spooler] OpenPorts=first-job leaves the port closed until a job is to be despooled;
// the port then stays open for the next job.
TEST_F(SpoolerServiceTest, APortOpenedAtTheFirstJobStaysOpen) {
  winplat::SetMachineSetting("spooler", "OpenPorts", "first-job");
  add_printer(kPrinterW, u"TST001");
  ASSERT_TRUE(service_.start_in_process());
  // Gives the service time to open the port too early; without the pause the check below could
  // pass merely because the service had not got that far.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(log_has("OpenPort"));
  DWORD first = submit_as_guest("first", "AB");
  ASSERT_TRUE(eventually([&] { return log_has("EndDocPort " + id(first)); }));
  DWORD second = submit_as_guest("second", "C");
  ASSERT_TRUE(eventually([&] { return log_has("EndDocPort " + id(second)); }));
  // Two jobs but a single OpenPort line: the second job found the port still open.
  EXPECT_EQ(starting_with(log_lines(), "OpenPort"), std::vector<std::string>{"OpenPort TST001"});
  EXPECT_EQ(output(), "ABC");
}

// A random plan cuts pieces of 1 to 8192 bytes, the same ones for the same seed, and the data arrives whole.
TEST_F(SpoolerServiceTest, ARandomWritePlanIsTheSameForItsSeed) {
  add_printer(kPrinterW, u"TST001");
  winplat::SetMachineSetting("spooler", "WritePlan", "random:17");
  std::string data;
  // 30000 bytes cannot fit in three pieces of at most 8192 (24576 together), so any valid plan
  // needs at least four writes. The check for more than three below rests on this.
  for (int i = 0; i < 30000; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(service_.start_in_process());
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    // Both files go before each run, so that the writes and the output read below belong to this
    // run alone.
    std::filesystem::remove(host(kPortLog));
    std::filesystem::remove(host(kOutput));
    DWORD job = submit_as_guest("doc", data);
    ASSERT_TRUE(eventually([&] { return log_has("EndDocPort " + id(job)); }));
    std::vector<std::string> writes = starting_with(log_lines(), "WritePort");
    size_t sum = 0;
    for (const std::string& w : writes) {
      // Skips the ten characters of "WritePort "; stoul then stops at the space after the offered
      // count.
      size_t offered = std::stoul(w.substr(10));
      EXPECT_GE(offered, 1u) << w;
      EXPECT_LE(offered, 8192u) << w;
      sum += offered;
    }
    // The sum of the offers equals the data size only because this monitor takes each offer whole.
    // Bytes offered a second time would be counted twice.
    EXPECT_EQ(sum, data.size());
    EXPECT_GT(writes.size(), 3u);
    EXPECT_EQ(output(), data);
    // The first run's cuts are the reference for the second. Both jobs have the same data and
    // seed, so the lines must match one by one.
    if (run == 0) first = writes;
    else EXPECT_EQ(writes, first);
  }
}

TEST_F(SpoolerServiceTest, ACancelFromAnotherProcessEndsTheJobBetweenWrites) {
  add_printer(kPrinterW, u"TST001");
  // One byte per write and 30 ms before each makes the 200 bytes last at least 6 seconds, which
  // leaves room for the cancel to arrive in the middle of the job.
  set_monitor_dword(kPortMonitor, u"MaxWrite", 1);
  set_monitor_dword(kPortMonitor, u"WriteDelay", 30);
  std::string data(200, 'x');
  DWORD job = submit_as_guest("long", data);
  ASSERT_TRUE(service_.start_in_process());
  // Three logged writes prove that printing is under way, so the cancel does not hit a job that is
  // still waiting.
  ASSERT_TRUE(eventually([&] { return starting_with(log_lines(), "WritePort").size() >= 3; }));
  ASSERT_EQ(testkit::run_child("spooler_control", {"Guest", kPrinter, id(job), id(JOB_CONTROL_CANCEL)}), 0);
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  // A cancelled job still has its document ended on the port. The two checks after this show that
  // neither all the bytes nor all the writes got through.
  EXPECT_TRUE(log_has("EndDocPort " + id(job)));
  EXPECT_LT(output().size(), data.size());
  EXPECT_LT(starting_with(log_lines(), "WritePort").size(), data.size());
}

TEST_F(SpoolerServiceTest, WritePortFailureLeavesTheJobInErrorUntilRestarted) {
  add_printer(kPrinterW, u"TST001");
  set_monitor_dword(kPortMonitor, u"FailWrite", ERROR_NOT_READY);
  DWORD job = submit_as_guest("doc", "DATA");
  ASSERT_TRUE(service_.start_in_process());
  ASSERT_TRUE(eventually([&] { return (job_status(job) & (JOB_STATUS_ERROR | JOB_STATUS_PRINTING)) == JOB_STATUS_ERROR; }));
  EXPECT_TRUE(log_has("EndDocPort " + id(job)));
  // The monitor reads this value at each WritePort, so clearing it works without restarting the
  // service. It must happen before the restart command, or the job would fail again.
  set_monitor_dword(kPortMonitor, u"FailWrite", 0);
  ASSERT_EQ(testkit::run_child("spooler_control", {"User", kPrinter, id(job), id(JOB_CONTROL_RESTART)}), 0);
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  // The data appears once, because a failing WritePort appends nothing to the output.
  EXPECT_EQ(output(), "DATA");
}

TEST_F(SpoolerServiceTest, ARetainedJobStaysPrintedPrintsAgainOnRestartAndGoesOnRelease) {
  add_printer(kPrinterW, u"TST001");
  DWORD job = submit_as_guest("kept", "KEEP");
  // The job is marked before the service starts; otherwise it could be printed and removed before
  // the command reached it.
  ASSERT_EQ(testkit::run_child("spooler_control", {"User", kPrinter, id(job), id(JOB_CONTROL_RETAIN)}), 0);
  ASSERT_TRUE(service_.start_in_process());
  ASSERT_TRUE(eventually([&] { return (job_status(job) & (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING)) == JOB_STATUS_PRINTED; }));
  EXPECT_EQ(output(), "KEEP");
  ASSERT_EQ(testkit::run_child("spooler_control", {"User", kPrinter, id(job), id(JOB_CONTROL_RESTART)}), 0);
  // Both conditions are needed: the printed bit may still be there from the first pass, and the
  // doubled output can be complete before the job has ended.
  ASSERT_TRUE(eventually([&] { return output() == "KEEPKEEP" && (job_status(job) & JOB_STATUS_PRINTED); }));
  ASSERT_EQ(testkit::run_child("spooler_control", {"User", kPrinter, id(job), id(JOB_CONTROL_RELEASE)}), 0);
  // Checked without polling: the job must be gone by the time the release command has returned.
  EXPECT_TRUE(no_jobs());
}

TEST_F(SpoolerServiceTest, ThePrinterShowsWhatTheMonitorReportsWhileItsJobPrints) {
  add_printer(kPrinterW, u"TST001");
  set_monitor_dword(kPortMonitor, u"MaxWrite", 1);
  // Six one-byte writes of at least 100 ms each keep the job printing for 600 ms or more, long
  // enough for the polling below to catch the status.
  set_monitor_dword(kPortMonitor, u"WriteDelay", 100);
  set_monitor_dword(kPortMonitor, u"JobStatus", JOB_STATUS_PAPEROUT);
  submit_as_guest("doc", "123456");
  ASSERT_TRUE(service_.start_in_process());
  constexpr DWORD kShown = PRINTER_STATUS_PRINTING | PRINTER_STATUS_PAPER_OUT;
  // Both bits must show in the same reading: the service's own printing state and the paper-out
  // the monitor reported for the job.
  EXPECT_TRUE(eventually([] { return (printer_status() & kShown) == kShown; }));
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  EXPECT_TRUE(eventually([] { return (printer_status() & kShown) == 0; }));
}

// The service program despools in its own process; a change notification here sees the job it takes,
// prints and ends.
TEST_F(SpoolerServiceTest, AChangeNotificationSeesTheServiceProgramPrintAndEndAJob) {
  add_printer(kPrinterW, u"TST001");
  set_monitor_dword(kPortMonitor, u"MaxWrite", 1);
  set_monitor_dword(kPortMonitor, u"WriteDelay", 100);  // printing lasts long enough to be seen
  std::u16string name = kPrinterW;
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
  WORD fields[] = {JOB_NOTIFY_FIELD_STATUS};
  // Asks for a single job field, the status, so each entry that arrives below carries a status
  // value.
  PRINTER_NOTIFY_OPTIONS_TYPE type{JOB_NOTIFY_TYPE, 0, 0, 0, 1, fields};
  PRINTER_NOTIFY_OPTIONS options{2, 0, 1, &type};
  // Registered before the job is submitted and before the service starts, so that the adding of
  // the job is among the changes seen.
  HANDLE n = FindFirstPrinterChangeNotification(h, PRINTER_CHANGE_JOB, 0, &options);
  ASSERT_NE(n, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD job = submit_as_guest("doc", "ABC");
  ASSERT_TRUE(service_.start_program(SPOOLSV_EXE)) << GetLastError();

  // One notification can combine several changes, so the bits are gathered over all rounds and
  // judged at the end.
  DWORD changes = 0, seen_status = 0;
  bool deleted = false;
  // A deleting status can come with a set-job change before the job's removal: wait for the removal.
  for (int round = 0; round < 100 && !(changes & PRINTER_CHANGE_DELETE_JOB) &&
                      WaitForSingleObject(n, 20000) == WAIT_OBJECT_0;
       ++round) {
    DWORD change = 0;
    void* raw = nullptr;
    // The call allocates the info block it hands back, which is why each round ends with
    // FreePrinterNotifyInfo.
    ASSERT_TRUE(FindNextPrinterChangeNotification(n, &change, nullptr, &raw));
    changes |= change;
    auto* info = static_cast<PPRINTER_NOTIFY_INFO>(raw);
    ASSERT_NE(info, nullptr);
    for (DWORD i = 0; i < info->Count; ++i) {
      EXPECT_EQ(info->aData[i].Id, job);
      DWORD status = info->aData[i].NotifyData.adwData[0];
      seen_status |= status;
      deleted = deleted || status == JOB_STATUS_DELETED;
    }
    FreePrinterNotifyInfo(info);
  }
  EXPECT_TRUE(deleted);
  // Equality also rules out extra changes: the PRINTER_CHANGE_JOB filter covers
  // PRINTER_CHANGE_WRITE_JOB as well, and none may be reported.
  EXPECT_EQ(changes, DWORD(PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB));
  EXPECT_TRUE(seen_status & JOB_STATUS_PRINTING) << "the service took the job";
  EXPECT_EQ(output(), "ABC");
  FindClosePrinterChangeNotification(n);
  ClosePrinter(h);
}

TEST_F(SpoolerServiceTest, ALanguageMonitorIsStackedOverThePortsMonitorAndEndsTheJob) {
  register_language_monitor();
  add_printer(kPrinterW, u"TST002", kLanguageMonitor);
  DWORD job = submit_as_guest("bidi", "CCCC");
  ASSERT_TRUE(service_.start_in_process());
  // The job goes once the language monitor reports the last page ejected.
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  // The language monitor is opened through OpenPortEx, which also names the printer. The document
  // lines match those in the port's log below because it logs each call and passes it on to the
  // port's monitor.
  std::vector<std::string> language = {
      "Init 1 -",
      "OpenPortEx TST002 Label Printer",
      "StartDocPort Label Printer " + id(job) + " 1 bidi Guest",
      "WritePort 4 4 Guest",
      "EndDocPort " + id(job) + " Guest",
  };
  EXPECT_EQ(log_lines(kLanguageLog), language);
  std::vector<std::string> port = {"Init 1 -", "OpenPort TST002", "StartDocPort Label Printer " + id(job) + " 1 bidi Guest",
                                   "WritePort 4 4 Guest", "EndDocPort " + id(job) + " Guest"};
  EXPECT_EQ(log_lines(kPortLog), port);
  EXPECT_EQ(output(), "CCCC");
}

TEST_F(SpoolerServiceTest, AJobWhoseLanguageMonitorIsNotInstalledEndsInErrorWithoutReachingThePort) {
  add_printer(kPrinterW, u"TST001", u"Missing Language Monitor");
  DWORD job = submit_as_guest("doc", "DATA");
  ASSERT_TRUE(service_.start_in_process());
  ASSERT_TRUE(eventually([&] { return (job_status(job) & (JOB_STATUS_ERROR | JOB_STATUS_PRINTING)) == JOB_STATUS_ERROR; }));
  // A printer without its language monitor must not fall back to the bare port, so the port is not
  // even opened.
  EXPECT_FALSE(log_has("OpenPort"));
  EXPECT_EQ(output(), "");
}

TEST_F(SpoolerServiceTest, AMonitorWhoseLibraryIsNamedWithAPathIsNotLoaded) {
  std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Path Monitor";
  // Taken from System32, this path leads back to the test monitor's own library, so a missing file
  // cannot be the reason for the refusal.
  std::u16string dll = u"..\\System32\\testmon.dll";
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), u"Driver", REG_SZ, dll.c_str(),
                            DWORD((dll.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
  ASSERT_TRUE(service_.start_in_process());
  HANDLE h = nullptr;
  // A name of this form opens a handle to the monitor itself, which works only for a monitor that
  // has been loaded.
  std::u16string name = u",XcvMonitor Path Monitor";
  // Cleared so that the code checked below must come from this OpenPrinterW call.
  SetLastError(0);
  EXPECT_FALSE(OpenPrinterW(name.data(), &h, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

TEST_F(SpoolerServiceTest, DeletingThePrinterClosesItsPort) {
  add_printer(kPrinterW, u"TST001");
  ASSERT_TRUE(service_.start_in_process());
  // The deletion must find an open port; otherwise there would be nothing to close and no
  // ClosePort to wait for.
  ASSERT_TRUE(eventually([&] { return log_has("OpenPort TST001"); }));
  HANDLE h = nullptr;
  std::u16string name = kPrinterW;
  // DeletePrinter needs administrative access to the printer, which must be asked for when the
  // handle is opened.
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &h, &all));
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  EXPECT_TRUE(eventually([&] { return log_has("ClosePort TST001"); }));
  // Only the port goes with the printer; its monitor stays loaded while the service runs.
  EXPECT_FALSE(log_has("Shutdown"));
}

TEST_F(SpoolerServiceTest, TheServiceProgramClosesThePortsAndShutsTheMonitorsDownWhenStopped) {
  add_printer(kPrinterW, u"TST001");
  ASSERT_TRUE(service_.start_program(SPOOLSV_EXE)) << GetLastError();
  DWORD job = submit_as_guest("doc", "PROGRAM");
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  EXPECT_EQ(output(), "PROGRAM");
  EXPECT_TRUE(log_has("StartDocPort Label Printer " + id(job) + " 1 doc Guest"));
  ASSERT_TRUE(service_.stop());
  auto lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  // The order matters: a port belongs to its monitor and must be closed before the monitor is shut
  // down.
  EXPECT_EQ(lines[lines.size() - 2], "ClosePort TST001");
  EXPECT_EQ(lines.back(), "Shutdown");
}

TEST_F(SpoolerServiceTest, StoppingTheServiceInterruptsAJobWhichWaitsForTheNextStart) {
  add_printer(kPrinterW, u"TST001");
  set_monitor_dword(kPortMonitor, u"MaxWrite", 1);
  set_monitor_dword(kPortMonitor, u"WriteDelay", 20);
  // 500 one-byte writes with 20 ms before each take at least 10 seconds, so the stop is sure to
  // come during the job.
  DWORD job = submit_as_guest("long", std::string(500, 'y'));
  ASSERT_TRUE(service_.start_in_process());
  ASSERT_TRUE(eventually([&] { return starting_with(log_lines(), "WritePort").size() >= 3; }));
  ASSERT_TRUE(service_.stop());
  auto lines = log_lines();
  ASSERT_GE(lines.size(), 3u);
  // Stopping unwinds from the inside out: the document is ended, then the port closed, then the
  // monitor shut down.
  EXPECT_EQ(lines[lines.size() - 3], "EndDocPort " + id(job) + " Guest");
  EXPECT_EQ(lines[lines.size() - 2], "ClosePort TST001");
  EXPECT_EQ(lines.back(), "Shutdown");
  ASSERT_EQ(testkit::list_jobs(kPrinterW).size(), 1u);
  // The interrupted job counts as neither printed nor failed, so it is plainly queued again.
  EXPECT_EQ(job_status(job) & (JOB_STATUS_PRINTING | JOB_STATUS_ERROR | JOB_STATUS_PRINTED), 0u);
}

TEST_F(SpoolerServiceTest, AMonitorTableOfTheOlderSizeIsUsedWithoutTheMembersPastIt) {
  add_printer(kPrinterW, u"TST001");
  // In a 64-bit build cbSize and its padding take 8 bytes and 17 pointers come before Shutdown, so
  // that member starts at 8 + 17 * 8 = 144 and would end at 152.
  set_monitor_dword(kPortMonitor, u"TableSize", 148);  // ends four bytes into Shutdown
  submit_as_guest("doc", "OLD");
  ASSERT_TRUE(service_.start_in_process());
  ASSERT_TRUE(eventually([] { return no_jobs(); }));
  ASSERT_TRUE(service_.stop());
  EXPECT_EQ(output(), "OLD");
  EXPECT_EQ(log_lines().back(), "ClosePort TST001");
  // The pointer is filled in all the same, so this shows that the service goes by the size the
  // table reports.
  EXPECT_FALSE(log_has("Shutdown"));
}

TEST_F(SpoolerServiceTest, ASecondServiceOnTheMachineIsRefused) {
  ASSERT_TRUE(service_.start_in_process());
  EXPECT_EQ(testkit::run_child("spooler_second"), 0);
}

}  // namespace
