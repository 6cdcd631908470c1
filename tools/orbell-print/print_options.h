// What orbell-print was asked to do.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace orbell_print {

enum class Orientation { kPortrait, kLandscape };

struct PrintOptions {
  char model = 'A';
  std::string tape;            // a paper code or a tape name; empty: the driver's default tape
  std::optional<int> lengthMm;  // label length along the tape
  Orientation orientation = Orientation::kLandscape;
  bool mirror = false;
  bool fit = false;   // the picture scaled to the tape's printable width
  bool help = false;  // --help: the usage, nothing printed
  int copies = 1;
  std::string machine;   // machine root; empty: ORBELL_MACHINE or ./orbell-machine
  std::string port;      // a spooler port the printer prints to (USB001, TCP_<address>); empty: FILE:
  std::string out;       // the job's bytes
  std::string tapeImage;  // the decoded tape as PNG
  std::string image;  // a PNG or PBM picture,
  std::string text;   // a line of text, or both
  std::string font = "ＭＳ ゴシック";
  int sizePt = 0;  // 0: as large as the tape allows
  std::map<std::string, std::string> answers;  // --answer QUESTION=CHOICE: the status monitor's questions
};

// Parses the command line; nullopt with `error` set for a bad one.
std::optional<PrintOptions> ParseOptions(int argc, char** argv, std::string* error);
const char* Usage();

}  // namespace orbell_print
