// The machine's scripted user ("agent") and the record of what the machine showed. Not part of the
// Windows API.
//
// Every dialog a process of the machine shows (a message box, a WTSSendMessageW message, a dialog from a
// template) is put to the agent, which answers by the first matching rule of <root>/ui/agent.rules.
// All processes of the machine read the same file, so a rule written by a test answers a box that the
// spooler, a service or a child process shows; uses are counted in the file under a lock.
//
// agent.rules holds blocks of key=value lines, each starting with a line "[rule]"; lines starting with
// ';' or '#' are comments; a value runs to the end of its line. Keys:
//   id=3              set by AddAgentRule; a rule without one is known by its position (1, 2, ...)
//   kind=messagebox   messagebox | wtsmessage | dialog | * (absent: *)
//   session=1         the session the dialog shows in (absent or *: any)
//   caption=Orbell*   pattern on the caption (title bar text)                           (absent: *)
//   text=*tape*       pattern on the text; a template dialog's static texts joined by newlines (absent: *)
//   dialog=#101       template dialogs: pattern on the template's name or "#<id>"     (absent: *)
//   answer=IDYES      the button that closes it: a number or IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE,
//                     IDYES, IDNO, IDCLOSE, IDHELP, IDTRYAGAIN, IDCONTINUE; "none": nobody answers
//   do=type 1001 abc  template dialogs: one step per line, in order: "click <id>", "type <id> <text>",
//                     "check <id>", "uncheck <id>", "select <id> <text>"; answer= (if any) ends the dialog
//                     with that result after the steps
//   times=2           how many dialogs the rule answers (absent or 0: every one)
//   used=1            how many it has answered so far, kept up to date by the agent
//   delay=500         answer after this many simulated milliseconds
//
// Patterns compare without case. A pattern without '*' or '?' matches anywhere in the text (substring);
// one with them must match the whole text ('*' any run, '?' one character, newlines included). A rule
// whose answer is not one of a message box's buttons does not match that box.
//
// No rule matched: when ORBELL_INTERACTIVE=1 and stdin is a terminal, the box is shown on the terminal
// and a person answers; otherwise the box's default button (MB_DEFBUTTON1..4) answers, recorded as
// "default". A box nobody answers ("none", or a delay beyond its time-out) ends by its time-out; one
// without a time-out takes its default button instead of hanging.
//
// <root>/log/ui.log: one UTF-8 line per dialog or broadcast: the simulated UTC time, then tab-separated
// key=value fields pid, session, kind, caption, text, style (0x%08X), answer ("6 (IDYES)"), by ("rule 3",
// "default", "timeout", "terminal") and, per kind, more (wait=no for a message that was not waited for;
// message and wparam for broadcasts). Tabs, line breaks and backslashes in values are written \t \n \r \\.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace winplat {

struct AgentRule {
  std::string kind = "*";
  std::optional<DWORD> session;  // nullopt: any
  std::u16string caption = u"*";
  std::u16string text = u"*";
  std::u16string dialog = u"*";
  std::optional<int> answer;  // nullopt: nobody answers
  std::vector<std::u16string> steps;
  unsigned times = 0;  // 0: every time
  unsigned used = 0;   // as read back
  DWORD delay_ms = 0;  // simulated
  int id = 0;          // as read back
};

// Appends the rule to the machine's rules (after every rule there, so earlier rules win); its id.
WINPLAT_EXPORT int AddAgentRule(const AgentRule& rule);
WINPLAT_EXPORT void ClearAgentRules();
WINPLAT_EXPORT std::vector<AgentRule> AgentRules();

struct UiLogEntry {
  std::string time;  // "2024-05-01 12:34:56.789", simulated UTC
  DWORD pid = 0;
  DWORD session = 0;
  std::string kind;  // messagebox, wtsmessage, broadcast, dialog
  std::u16string caption;
  std::u16string text;
  DWORD style = 0;
  int answer = 0;
  std::string by;
  std::map<std::string, std::string> fields;  // every field as written (unescaped UTF-8)
};

// The machine's ui.log, every process's lines in the order written.
WINPLAT_EXPORT std::vector<UiLogEntry> ReadUiLog();
WINPLAT_EXPORT void ClearUiLog();

// Broadcasts sent by this process (SendMessageTimeoutW to HWND_BROADCAST), oldest first.
struct RecordedBroadcast {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  std::u16string text;  // the string lParam points to, for messages that carry one
  UINT flags = 0;
  UINT timeout = 0;
};
WINPLAT_EXPORT std::vector<RecordedBroadcast> RecordedBroadcasts();
WINPLAT_EXPORT void ClearRecordedBroadcasts();

// Blocks handed out by the session functions (WTSFreeMemory) and the network-management functions
// (NetApiBufferFree) and not given back yet, in this process.
WINPLAT_EXPORT size_t LiveWtsBuffers();
WINPLAT_EXPORT size_t LiveNetApiBuffers();

}  // namespace winplat
