/*
 * Runs COUPM_PrinterManager against a real spooler: which printers it picks, how their ids are
 * given and kept, and what its watch reports. A typical test registers clients with an event mask,
 * starts the watch with Recorder::Callback, lets a child process change a printer and then waits
 * for a matching call. Callbacks run while the test goes on, so Recorder guards its list with a
 * lock and bounds its waits. Ids are also checked where they are stored, in the printer's own data
 * and in the NextPrinterID registry value.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/printer_manager.h"
#include "printer_fixture.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

using namespace pmtest;

constexpr char16_t kOtherDriver[] = u"Orbell Other Driver";
constexpr char16_t kUnwatchedDriver[] = u"Unwatched Driver";
// Driver names are separated by a bar; a printer is picked when its driver equals one of them.
constexpr char16_t kBothDrivers[] = u"Orbell Test Driver|Orbell Other Driver";
constexpr WCHAR kManagerKey[] = u"Software\\ZpsOuService";

struct Call {
  std::u16string first, second;
  DWORD printerId = 0, jobId = 0, events = 0;
  DWORD idSeenInCallback = 0;  // GetPrinterId of the watched name, asked from inside the callback
};

// Records the watch's callbacks; waits (bounded) for one that matches.
class Recorder {
 public:
  COUPM_PrinterManager* manager = nullptr;
  std::u16string askAbout;  // the name the callback looks up while it runs

  static void WINAPI Callback(LPCWSTR first, LPCWSTR second, DWORD printerId, DWORD jobId, DWORD events, LPVOID value) {
    auto* self = static_cast<Recorder*>(value);
    Call c{first, second, printerId, jobId, events, 0};
    if (self->manager && !self->askAbout.empty())
      c.idSeenInCallback = self->manager->GetPrinterId(self->askAbout.c_str());
    std::lock_guard<std::mutex> g(self->lock_);
    self->calls_.push_back(c);
    SetEvent(self->signal_);
  }

  // An auto-reset event: it wakes one wait and then clears itself, which suits the single waiting
  // test thread.
  Recorder() : signal_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Recorder() { CloseHandle(signal_); }

  // Searches the whole list from the start on every round, so a call recorded before WaitFor began
  // is found too. A match must therefore rule out earlier calls of the same client. The event
  // merely shortens the pauses; with 100 rounds of 100 ms, the wait gives up after at most about
  // 10 seconds of pausing.
  std::optional<Call> WaitFor(const std::function<bool(const Call&)>& match) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard<std::mutex> g(lock_);
        for (const Call& c : calls_)
          if (match(c)) return c;
      }
      WaitForSingleObject(signal_, kChangeWaitMs / 100);
    }
    return std::nullopt;
  }
  // Returns a copy, so the caller can loop over it while callbacks keep adding to the original.
  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> g(lock_);
    return calls_;
  }

 private:
  std::mutex lock_;
  std::vector<Call> calls_;
  HANDLE signal_;
};

class PrinterManager : public PrinterTest {
 protected:
  // Together with the base fixture this gives three printers with three different drivers, so a
  // driver list can pick any subset of them.
  void SetUp() override {
    PrinterTest::SetUp();
    ASSERT_TRUE(AddPrinter(u"Second Printer", kOtherDriver));
    ASSERT_TRUE(AddPrinter(u"Third Printer", kUnwatchedDriver));
  }
  // An unreadable value becomes nullopt rather than 0, which lets tests tell a missing key from a
  // number.
  static std::optional<DWORD> NextPrinterId() {
    DWORD v = 0;
    if (!CouGetReigistryValue(HKEY_LOCAL_MACHINE, kManagerKey, u"NextPrinterID", &v)) return std::nullopt;
    return v;
  }
  static std::optional<DWORD> StoredId(std::u16string_view printer) {
    auto v = ReadPrinterData(printer, kKey, u"PrinterID");
    // A value of another type or size counts as no id, so a test cannot pass on a malformed entry.
    if (!v || v->type != REG_DWORD || v->bytes.size() != 4) return std::nullopt;
    DWORD id;
    std::memcpy(&id, v->bytes.data(), 4);
    return id;
  }
};

TEST_F(PrinterManager, WatchesThePrintersOfEitherDriverByExactName) {
  struct Case {
    const char16_t* drivers;
    bool label, second, third;
  };
  const Case cases[] = {
      {kBothDrivers, true, true, false},
      {u"orbell test driver|Orbell Other Driver", false, true, false},
      {u"Orbell Test Driver", true, false, false},
      {u"", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testkit::u8(c.drivers));
    COUPM_PrinterManager manager(c.drivers, nullptr, kKey);
    EXPECT_EQ(manager.GetPrinterId(u"Label Printer") != 0, c.label);
    EXPECT_EQ(manager.GetPrinterId(u"Second Printer") != 0, c.second);
    EXPECT_EQ(manager.GetPrinterId(u"Third Printer") != 0, c.third);
  }
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  DWORD id = manager.GetPrinterId(u"Label Printer");
  EXPECT_EQ(manager.GetPrinterId(u"LABEL printer"), id) << "names compare without letter case";
  WCHAR name[32];
  ASSERT_TRUE(manager.GetPrinterName(id, name, 32));
  EXPECT_EQ(std::u16string(name), u"Label Printer");
  // "Label Printer" has 13 characters and needs room for 14 with its terminator.
  EXPECT_FALSE(manager.GetPrinterName(id, name, 13)) << "one character short of the terminator";
  EXPECT_FALSE(manager.GetPrinterName(999, name, 32));
}

TEST_F(PrinterManager, IdsSurviveRebuildsWhileNextPrinterIdGrows) {
  ASSERT_TRUE(CouPMSetupRegistry(TRUE, nullptr));
  DWORD label = 0, second = 0;
  {
    COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
    label = manager.GetPrinterId(u"Label Printer");
    second = manager.GetPrinterId(u"Second Printer");
  }
  // Which printer is met first is left open, so the pair of ids is compared by its smaller and
  // larger member.
  EXPECT_EQ(std::min(label, second), 1u);
  EXPECT_EQ(std::max(label, second), 2u);
  EXPECT_EQ(StoredId(u"Label Printer"), label);
  EXPECT_EQ(StoredId(u"Second Printer"), second);
  EXPECT_EQ(NextPrinterId(), 3u);
  {
    COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
    EXPECT_EQ(manager.GetPrinterId(u"Label Printer"), label);
    EXPECT_EQ(manager.GetPrinterId(u"Second Printer"), second);
  }
  // The rebuilt manager finds ids 1 and 2 stored with the printers and keeps them, but it has
  // still drawn 3 and 4 from the counter.
  EXPECT_EQ(NextPrinterId(), 5u) << "each addition takes the next id as its default";

  // A stored id at or past the next one moves the next id past it: 5 taken, then 10 and 11.
  ASSERT_TRUE(WritePrinterData(u"Label Printer", kKey, u"PrinterID", REG_DWORD, {10, 0, 0, 0}));
  {
    COUPM_PrinterManager manager(u"Orbell Test Driver", nullptr, kKey);
    EXPECT_EQ(manager.GetPrinterId(u"Label Printer"), 10u);
  }
  EXPECT_EQ(NextPrinterId(), 11u);

  ASSERT_TRUE(CouPMSetupRegistry(FALSE, nullptr));
  EXPECT_EQ(NextPrinterId(), std::nullopt);
  HKEY software = nullptr;
  // Removing the manager's key must leave its parent in place.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &software), ERROR_SUCCESS);
  if (software) RegCloseKey(software);
}

// CouPMSetupRegistry is not called here, so the key does not exist. Ids still start at 1, and a
// second manager gives the same ones.
TEST_F(PrinterManager, WithoutItsKeyIdsAreGivenInMemoryOnly) {
  DWORD label = 0, second = 0;
  {
    COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
    label = manager.GetPrinterId(u"Label Printer");
    second = manager.GetPrinterId(u"Second Printer");
  }
  EXPECT_EQ(std::min(label, second), 1u);
  EXPECT_EQ(std::max(label, second), 2u);
  EXPECT_EQ(NextPrinterId(), std::nullopt);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kManagerKey, 0, KEY_READ, &key), ERROR_SUCCESS) << "nothing created";
  COUPM_PrinterManager again(kBothDrivers, nullptr, kKey);
  EXPECT_EQ(again.GetPrinterId(u"Label Printer"), label);
  EXPECT_EQ(again.GetPrinterId(u"Second Printer"), second);
}

TEST_F(PrinterManager, DeletedPrinterIsReportedAndThenGone) {
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  const DWORD id = manager.GetPrinterId(u"Label Printer");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(manager.RegisterWatchClient(u"client", u"deletions", OU_PM_EVENT_PRINTER_DELETED));
  ASSERT_TRUE(manager.RegisterWatchClient(u"client", u"jobs only", OU_PM_EVENT_JOB_ADDED));
  Recorder rec;
  // With manager and askAbout set, the callback looks the printer up while the deletion is being
  // reported.
  rec.manager = &manager;
  rec.askAbout = u"Label Printer";
  ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
  ASSERT_FALSE(manager.StartWatching(&Recorder::Callback, &rec)) << "one watch at a time";

  ASSERT_TRUE(ChangeInOtherProcess({"delete", "Label Printer"}));
  // Compares the whole event value, not a single bit, so a call that carried further events would
  // not match.
  auto call = rec.WaitFor([](const Call& c) { return c.events == OU_PM_EVENT_PRINTER_DELETED; });
  ASSERT_TRUE(call);
  EXPECT_EQ(call->first, u"client");
  EXPECT_EQ(call->second, u"deletions");
  EXPECT_EQ(call->printerId, id);
  EXPECT_EQ(call->idSeenInCallback, id) << "the callback runs before the printer leaves";
  EXPECT_EQ(manager.GetPrinterId(u"Label Printer"), 0u);
  WCHAR name[64];
  EXPECT_FALSE(manager.GetPrinterName(id, name, 64));
  EXPECT_TRUE(manager.EndWatching());
  // The first call already ended the watch, and a second one has nothing to end.
  EXPECT_FALSE(manager.EndWatching());
  for (const Call& c : rec.Calls()) EXPECT_EQ(c.second, u"deletions") << "the jobs-only client heard nothing";
}

// A client receives the events of a change cut down to its own mask. A rename raises 4 and 8
// together, so the client that asked for both gets 12 and the settings client gets 8.
TEST_F(PrinterManager, RenameIsTwelveForClientsThatAskForBoth) {
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  const DWORD id = manager.GetPrinterId(u"Second Printer");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"both", OU_PM_EVENT_PRINTER_RENAMED | OU_PM_EVENT_PRINTER_CHANGED));
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"settings", OU_PM_EVENT_PRINTER_CHANGED));
  Recorder rec;
  ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
  ASSERT_TRUE(ChangeInOtherProcess({"rename", "Second Printer", "Shelf Printer"}));
  auto both = rec.WaitFor([](const Call& c) { return c.second == u"both"; });
  auto settings = rec.WaitFor([](const Call& c) { return c.second == u"settings"; });
  ASSERT_TRUE(both && settings);
  EXPECT_EQ(both->events, 12u);
  EXPECT_EQ(both->printerId, id);
  EXPECT_EQ(settings->events, 8u);
  // The id stays with the printer through the rename, and lookups work in both directions under
  // the new name.
  EXPECT_EQ(manager.GetPrinterId(u"Shelf Printer"), id);
  WCHAR name[64];
  ASSERT_TRUE(manager.GetPrinterName(id, name, 64));
  EXPECT_EQ(std::u16string(name), u"Shelf Printer");

  // A pause is a settings change under the same name.
  ASSERT_TRUE(ChangeInOtherProcess({"pause", "Shelf Printer"}));
  // The earlier rename call of the same client is still in the list with 12, so the match must
  // also ask for 8.
  auto paused = rec.WaitFor([](const Call& c) { return c.second == u"both" && c.events == 8u; });
  ASSERT_TRUE(paused);
  EXPECT_EQ(paused->printerId, id);
}

// Asking for the printer under its new name before the watch has taken the change leaves it a rename.
TEST_F(PrinterManager, RenameLookedUpBeforeTheWatchTakesItIsStillARename) {
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  const DWORD id = manager.GetPrinterId(u"Second Printer");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"both", OU_PM_EVENT_PRINTER_RENAMED | OU_PM_EVENT_PRINTER_CHANGED));
  // The rename happens before StartWatching, so the change is already waiting when the watch
  // begins.
  ASSERT_TRUE(ChangeInOtherProcess({"rename", "Second Printer", "Shelf Printer"}));
  EXPECT_EQ(manager.GetPrinterId(u"Shelf Printer"), id);
  WCHAR name[64];
  ASSERT_TRUE(manager.GetPrinterName(id, name, 64));
  Recorder rec;
  ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
  auto both = rec.WaitFor([](const Call& c) { return c.second == u"both"; });
  ASSERT_TRUE(both);
  EXPECT_EQ(both->events, 12u);
}

TEST_F(PrinterManager, AddedPrintersAndJobsReachTheirClients) {
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"adds", OU_PM_EVENT_PRINTER_ADDED));
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"jobs", OU_PM_EVENT_JOB_ADDED | OU_PM_EVENT_JOB_DELETED));
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"end", OU_PM_EVENT_WATCH_ENDING));
  Recorder rec;
  ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));

  // The unwatched printer is added first. If it were reported, its call would come ahead of the
  // one for "Fourth Printer", and the id check below would fail.
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Unwatched Printer", "Unwatched Driver"}));
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Fourth Printer", "Orbell Other Driver"}));
  auto added = rec.WaitFor([](const Call& c) { return c.second == u"adds"; });
  ASSERT_TRUE(added);
  EXPECT_EQ(added->events, OU_PM_EVENT_PRINTER_ADDED);
  EXPECT_NE(added->printerId, 0u);
  EXPECT_EQ(manager.GetPrinterId(u"Fourth Printer"), added->printerId);
  EXPECT_EQ(manager.GetPrinterId(u"Unwatched Printer"), 0u);

  ASSERT_TRUE(ChangeInOtherProcess({"spool", "Fourth Printer", "1"}));
  // The spooler's own list supplies the job id that the callbacks must carry.
  auto jobs = testkit::list_jobs(u"Fourth Printer");
  ASSERT_EQ(jobs.size(), 1u);
  auto job = rec.WaitFor([](const Call& c) { return c.second == u"jobs"; });
  ASSERT_TRUE(job);
  EXPECT_EQ(job->events, OU_PM_EVENT_JOB_ADDED);
  EXPECT_EQ(job->printerId, added->printerId);
  EXPECT_EQ(job->jobId, jobs[0].id);
  ASSERT_TRUE(ChangeInOtherProcess({"deletejob", "Fourth Printer", std::to_string(jobs[0].id)}));
  // The client already has an addition on record, so the deletion is told apart by its event
  // value.
  auto gone = rec.WaitFor([](const Call& c) { return c.second == u"jobs" && c.events == OU_PM_EVENT_JOB_DELETED; });
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->jobId, jobs[0].id);

  ASSERT_TRUE(manager.EndWatching());
  std::vector<Call> ends;
  for (const Call& c : rec.Calls())
    if (c.events == OU_PM_EVENT_WATCH_ENDING) ends.push_back(c);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].second, u"end");
  // The end of a watch concerns no printer or job, so both ids are 0.
  EXPECT_EQ(ends[0].printerId, 0u);
  EXPECT_EQ(ends[0].jobId, 0u);
  EXPECT_EQ(rec.Calls().size(), size_t(1 + 2 + 1)) << "one add, the job's addition and deletion, one end";
}

// Printers added while nobody fetched the server's changes come in one change that names only the
// last of them; each is watched all the same.
TEST_F(PrinterManager, PrintersAddedTogetherAreAllWatched) {
  COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
  ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"adds", OU_PM_EVENT_PRINTER_ADDED));
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Fourth Printer", "Orbell Other Driver"}));
  // This one uses a driver outside the list and sits between two that count, so neither the last
  // name nor the bare number of additions tells which printers to watch.
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Fifth Printer", "Unwatched Driver"}));
  ASSERT_TRUE(ChangeInOtherProcess({"add", "Sixth Printer", "Orbell Test Driver"}));
  Recorder rec;
  ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
  // Polls for a count, since two calls from the same client are expected and WaitFor would return
  // at the first.
  for (int i = 0; i < 100 && rec.Calls().size() < 2; ++i) Sleep(kChangeWaitMs / 100);
  ASSERT_TRUE(manager.EndWatching());
  const DWORD fourth = manager.GetPrinterId(u"Fourth Printer"), sixth = manager.GetPrinterId(u"Sixth Printer");
  EXPECT_NE(fourth, 0u);
  EXPECT_NE(sixth, 0u);
  EXPECT_EQ(manager.GetPrinterId(u"Fifth Printer"), 0u);
  std::vector<DWORD> heard;
  for (const Call& c : rec.Calls()) heard.push_back(c.printerId);
  std::sort(heard.begin(), heard.end());
  // Comparing the sorted ids as a whole allows either order but no duplicate and no third printer.
  EXPECT_EQ(heard, (std::vector<DWORD>{std::min(fourth, sixth), std::max(fourth, sixth)}));
}

// The stop event stays set once a watch ended: a watch started again ends at once, and a manager
// destroyed while it watches ends its watch first.
TEST_F(PrinterManager, EndOfWatchReachesTheClientsEachTime) {
  // Declared ahead of both managers so that it outlives them; the second manager's destructor
  // still calls back into it.
  Recorder rec;
  auto ends = [&] {
    size_t n = 0;
    for (const Call& c : rec.Calls()) n += c.events == OU_PM_EVENT_WATCH_ENDING;
    return n;
  };
  {
    COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
    ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"end", OU_PM_EVENT_WATCH_ENDING | OU_PM_EVENT_PRINTER_CHANGED));
    ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
    ASSERT_TRUE(manager.EndWatching());
    EXPECT_EQ(ends(), 1u);
    ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
    // EndWatching is deliberately not called before this loop, so the second ending can come only
    // from the stop event that was left set.
    for (int i = 0; i < 100 && ends() < 2; ++i) Sleep(kChangeWaitMs / 100);
    EXPECT_EQ(ends(), 2u) << "the second watch ended by itself";
    // Ending a watch that already stopped by itself still succeeds, and the clients are not told
    // again.
    ASSERT_TRUE(manager.EndWatching());
    EXPECT_EQ(ends(), 2u);
  }
  {
    COUPM_PrinterManager manager(kBothDrivers, nullptr, kKey);
    ASSERT_TRUE(manager.RegisterWatchClient(u"a", u"end", OU_PM_EVENT_WATCH_ENDING));
    ASSERT_TRUE(manager.StartWatching(&Recorder::Callback, &rec));
  }
  // No EndWatching was called in the second block, so the third ending came from the destructor.
  EXPECT_EQ(ends(), 3u);
  for (const Call& c : rec.Calls()) EXPECT_EQ(c.events, OU_PM_EVENT_WATCH_ENDING);
}

}  // namespace
