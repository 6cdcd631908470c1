// Following a job the spooler sends through the language monitor, as the person in front of the
// machine's screen: the status monitor's printing dialog gives the label being printed, its question
// dialogs are shown on the terminal and answered there (or by --answer), the messages it shows are
// written out in its own words, and the spooler tells when the job is over.
#pragma once
#include <windows.h>

#include <iosfwd>
#include <map>
#include <string>

namespace orbell_print {

struct JobOutcome {
  bool printed = false;
  std::string why;  // when it did not print
};

struct WatchSettings {
  std::u16string printer;
  std::u16string caption;  // the status monitor's windows carry the driver's name
  DWORD job = 0;
  int labels = 1;  // labels the job prints, all copies
  std::map<std::string, std::string> answers;
  bool terminal = false;  // stdout is a terminal: the progress line redraws itself
  bool ask = false;       // stdin is a terminal: questions without an answer are asked there
};

JobOutcome WatchJob(const WatchSettings& settings, std::ostream& out);

}  // namespace orbell_print
