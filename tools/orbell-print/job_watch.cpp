#include "job_watch.h"

#include <winplat/spool_control.h>
#include <winplat/ui_agent_control.h>
#include <winplat/ui_robot_control.h>
#include <winspool.h>

#include <cctype>
#include <chrono>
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

constexpr DWORD kSeeMs = 5000;
constexpr auto kPoll = std::chrono::milliseconds(100);
// Nothing moved for this long (no progress, no question, no change of the job): the job is given up.
constexpr auto kQuiet = std::chrono::seconds(60);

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

// The status monitor's shown windows: another process's, captioned with the driver's name.
std::vector<HWND> MonitorWindows(const std::u16string& caption) {
  struct Search {
    const std::u16string* caption;
    std::vector<HWND> found;
  } search{&caption, {}};
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        char16_t text[256] = {};
        GetWindowTextW(h, text, 256);
        if (pid != GetCurrentProcessId() && IsWindowVisible(h) && *s->caption == text) s->found.push_back(h);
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
  Watch(const WatchSettings& s, std::ostream& out) : s_(s), out_(out), logSeen_(winplat::ReadUiLog().size()) {}

  JobOutcome Run() {
    auto quietSince = Clock::now();
    for (DWORD lastStatus = ~0u;;) {
      bool moved = LookAtScreen() | ReadMessages();
      std::optional<JobOutcome> end = SpoolerSays(&lastStatus, &moved);
      if (end) return Finish(*end);
      if (moved) quietSince = Clock::now();
      if (Clock::now() - quietSince > kQuiet)
        return Finish({false, "nothing happened to job " + std::to_string(s_.job) + " for 60 s"});
      std::this_thread::sleep_for(kPoll);
    }
  }

 private:
  // What the status monitor shows now; true when something new was there.
  bool LookAtScreen() {
    bool moved = false;
    for (HWND h : MonitorWindows(s_.caption)) {
      std::optional<winplat::SeenWindow> w = winplat::SeeWindow(h, kSeeMs);
      if (!w) continue;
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
    std::string keys;
    for (const Choice& c : q->choices) keys += std::string(keys.empty() ? "" : " / ") + c.shown;
    Say(text + ": " + keys);
    const Choice* chosen = nullptr;
    if (std::optional<int> button = AnsweredButton(s_.answers, name)) {
      for (const Choice& c : q->choices)
        if (c.button == *button) chosen = &c;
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
      Say(Utf8(e.caption) + ": " + OneLine(e.text));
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
  std::set<HWND> answered_, shown_;
  int label_ = 0;
  bool progressShown_ = false;
  std::string cancelled_, failure_;
};

}  // namespace

JobOutcome WatchJob(const WatchSettings& settings, std::ostream& out) { return Watch(settings, out).Run(); }

}  // namespace orbell_print
