#include "job_watch.h"

#include <winplat/spool_control.h>
#include <winplat/ui_agent_control.h>
#include <winplat/ui_picture_control.h>
#include <winplat/ui_robot_control.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "answers.h"

namespace orbell_print {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kSeeMs = 1000;
constexpr auto kPoll = std::chrono::milliseconds(100);
// Nothing moved for this long (no progress, no question, no change of the job): the job is given up.
// Beyond the monitor's own longest wait, the 120 s for a printing phase after the job's end.
constexpr auto kQuiet = std::chrono::seconds(150);

// The status monitor's controls.
constexpr int kSetWidth = 2001, kLoadedWidth = 2002, kLowTape = 2004, kPrintCount = 2012, kResumePage = 2013,
              kResume = 2014, kWinderResume = 2018;

std::string Utf8(const std::u16string& s) { return std::filesystem::path(s).string(); }

// Line breaks of a dialog's or box's text as spaces: one line on the terminal.
std::string OneLine(const std::u16string& s) {
  std::string out = Utf8(s);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

const winplat::SeenControl* Control(const winplat::SeenWindow& w, int id) {
  for (const winplat::SeenControl& c : w.controls)
    if (c.id == id && c.visible) return &c;
  return nullptr;
}

std::string StaticTexts(const winplat::SeenWindow& w) {
  std::string out;
  for (const winplat::SeenControl& c : w.controls)
    if (c.visible && c.cls == u"Static" && !c.text.empty()) out += (out.empty() ? "" : " ") + OneLine(c.text);
  return out;
}

// The file name of the program a process runs; empty when it cannot be asked.
std::u16string ProgramOf(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  char16_t path[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  bool known = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  std::u16string text = known ? std::u16string(path, size) : std::u16string();
  size_t slash = text.find_last_of(u"\\/");
  return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
           return lower(x) == lower(y);
         });
}

// The status monitor's windows: those of another process running its program (whether one is shown is
// told by its controls, as its own process sees them).
std::vector<HWND> MonitorWindows(const std::u16string& program) {
  struct Search {
    const std::u16string* program;
    std::vector<HWND> found;
  } search{&program, {}};
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid != GetCurrentProcessId() && SameName(ProgramOf(pid), *s->program))
          s->found.push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int NumberIn(const std::u16string& text) {
  int n = 0;
  bool any = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') {
      n = n * 10 + (c - u'0');
      any = true;
    } else if (any) {
      break;
    }
  }
  return any ? n : 0;
}

class Watch {
 public:
  // Windows there before the job (an earlier job's status monitor) are not this job's.
  Watch(const WatchSettings& s, std::ostream& out)
      : s_(s), out_(out), logSeen_(winplat::ReadUiLog().size()) {
    for (HWND h : MonitorWindows(s.monitor)) before_.insert(h);
  }

  JobOutcome Run() {
    auto quietSince = Clock::now();
    for (DWORD lastStatus = ~0u;;) {
      bool moved = LookAtScreen() | ReadMessages();
      std::optional<JobOutcome> end = SpoolerSays(&lastStatus, &moved);
      if (end) return Finish(*end);
      if (moved) quietSince = Clock::now();
      if (Clock::now() - quietSince > kQuiet)
        return Finish({false, "nothing happened to job " + std::to_string(s_.job) + " for 150 s"});
      std::this_thread::sleep_for(kPoll);
    }
  }

 private:
  // What the status monitor shows now; true when something new was there.
  bool LookAtScreen() {
    bool moved = false;
    for (HWND h : MonitorWindows(s_.monitor)) {
      if (before_.count(h) || silent_.count(h)) continue;
      std::optional<winplat::SeenWindow> w = winplat::SeeWindow(h, kSeeMs);
      if (!w) {
        silent_.insert(h);  // a window that does not answer is not one a person acts on
        continue;
      }
      if (!w->controls.empty()) Picture(h);
      if (const winplat::SeenControl* count = Control(*w, kPrintCount)) {
        moved |= Progress(NumberIn(count->text));
      } else if (Control(*w, kSetWidth) && Control(*w, IDOK)) {
        moved |= Answer(h, "tape", TapeQuestion(*w));
      } else if (Control(*w, kResume)) {
        std::string page = Control(*w, kResumePage) ? " " + OneLine(Control(*w, kResumePage)->text) : "";
        moved |= Answer(h, "reprint", "printing stopped: " + StaticTexts(*w) + page);
      } else if (Control(*w, kWinderResume)) {
        moved |= Answer(h, "winder", "the label winder waits: " + StaticTexts(*w));
      } else if (shown_.insert(h).second) {
        Say(StaticTexts(*w));
        moved = true;
      }
    }
    return moved;
  }

  // ORBELL_UI_SHOTS=<folder>: a picture of each window the person saw, the first time it is seen.
  void Picture(HWND h) {
    const char* folder = std::getenv("ORBELL_UI_SHOTS");
    if (!folder || !*folder || !pictured_.insert(h).second) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    char name[32];
    (void)std::snprintf(name, sizeof name, "dialog-%02zu.png", pictured_.size());
    winplat::RequestWindowPicture(h, std::filesystem::path(folder) / name, kSeeMs);
  }

  static std::string TapeQuestion(const winplat::SeenWindow& w) {
    std::string text = "the printer holds " + OneLine(Control(w, kLoadedWidth)->text) + " tape, the label is for " +
                       OneLine(Control(w, kSetWidth)->text);
    if (const winplat::SeenControl* low = Control(w, kLowTape); low && !low->text.empty())
      text += " (" + OneLine(low->text) + ")";
    return text;
  }

  // The label being printed, of all the job's labels.
  bool Progress(int label) {
    if (label <= label_) return false;
    label_ = std::min(label, s_.labels);
    ShowProgress("printing label " + std::to_string(label_) + " of " + std::to_string(s_.labels));
    return true;
  }

  void ShowProgress(const std::string& line) {
    if (s_.terminal) {
      out_ << "\r" << line << "\x1b[K" << std::flush;
      progressShown_ = true;
    } else {
      out_ << line << "\n" << std::flush;
    }
  }

  void Say(const std::string& line) {
    if (line.empty()) return;
    if (progressShown_) out_ << "\n";
    progressShown_ = false;
    out_ << line << "\n" << std::flush;
  }

  // A question dialog, answered once: by --answer, at the terminal, or by its default button.
  bool Answer(HWND h, const std::string& name, const std::string& text) {
    if (!answered_.insert(h).second) return false;
    const Question* q = FindQuestion(name);
    if (!q || q->choices.empty()) return false;
    std::string keys;
    for (const Choice& c : q->choices) keys += std::string(keys.empty() ? "" : " / ") + c.shown;
    Say(text + ": " + keys);
    const Choice* chosen = nullptr;
    if (std::optional<int> button = AnsweredButton(s_.answers, name)) {
      for (const Choice& c : q->choices)
        if (c.button == *button) chosen = &c;
    }
    if (chosen) {
      Say("answered " + chosen->name + " (--answer " + name + "=" + chosen->name + ")");
    } else if (s_.ask) {
      chosen = AskTerminal(*q);
    } else {
      chosen = &q->choices.front();
      Say("answered " + chosen->name + ", the dialog's default (no --answer " + name + "=...)");
    }
    std::string why = winplat::UserClickItem(h, chosen->button, kSeeMs);
    if (!why.empty()) Say("could not answer: " + why);
    if (chosen->name == "cancel") cancelled_ = name;
    return true;
  }

  static const Choice* AskTerminal(const Question& q) {
    for (std::string line;;) {
      std::cout << "> " << std::flush;
      if (!std::getline(std::cin, line)) return &q.choices.back();  // the person left: the safe way out
      char key = line.empty() ? q.choices.front().key : static_cast<char>(std::tolower(line[0]));
      for (const Choice& c : q.choices)
        if (c.key == key) return &c;
    }
  }

  // Message boxes the status monitor (or the spooler's own notice) showed since the job began, in their
  // words; an OK-only box brought to the foreground is the job's error report.
  bool ReadMessages() {
    std::vector<winplat::UiLogEntry> log = winplat::ReadUiLog();
    bool moved = false;
    for (; logSeen_ < log.size(); ++logSeen_) {
      const winplat::UiLogEntry& e = log[logSeen_];
      if (e.pid == GetCurrentProcessId() || (e.kind != "messagebox" && e.kind != "wtsmessage")) continue;
      Say((e.caption.empty() ? "" : Utf8(e.caption) + ": ") + OneLine(e.text));
      if ((e.style & MB_TYPEMASK) == MB_OK && (e.style & MB_SETFOREGROUND)) failure_ = OneLine(e.text);
      moved = true;
    }
    return moved;
  }

  std::optional<JobOutcome> SpoolerSays(DWORD* lastStatus, bool* moved) {
    const winplat::SpoolJob* job = nullptr;
    std::vector<winplat::SpoolJob> jobs = winplat::SpoolJobs(s_.printer);
    for (const winplat::SpoolJob& j : jobs)
      if (j.id == s_.job) job = &j;

    if (!job) return JobOutcome{false, Failed("job " + std::to_string(s_.job) + " left the queue before it was printed")};
    if (job->status != *lastStatus) *moved = true;
    *lastStatus = job->status;
    if (job->status & JOB_STATUS_ERROR) return JobOutcome{false, Failed("the spooler could not send the job")};
    bool done = (job->status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) && !(job->status & JOB_STATUS_PRINTING);
    if (!done) return std::nullopt;
    if (!failure_.empty() || !cancelled_.empty()) return JobOutcome{false, Failed("")};
    return JobOutcome{true, ""};
  }

  // Why the job did not print: what the person chose or the printer said, else `otherwise`.
  std::string Failed(const std::string& otherwise) const {
    if (!cancelled_.empty()) return "cancelled at the " + cancelled_ + " question";
    if (!failure_.empty()) return failure_;
    return otherwise;
  }

  JobOutcome Finish(const JobOutcome& end) {
    if (end.printed) ShowProgress("printed " + std::to_string(s_.labels) + " of " + std::to_string(s_.labels) +
                                  " label" + (s_.labels == 1 ? "" : "s"));
    if (progressShown_) out_ << "\n" << std::flush;
    progressShown_ = false;
    return end;
  }

  const WatchSettings& s_;
  std::ostream& out_;
  size_t logSeen_;
  std::set<HWND> answered_, shown_, before_, silent_, pictured_;
  int label_ = 0;
  bool progressShown_ = false;
  std::string cancelled_, failure_;
};

}  // namespace

JobOutcome WatchJob(const WatchSettings& settings, std::ostream& out) { return Watch(settings, out).Run(); }

}  // namespace orbell_print
