#include "print_options.h"

#include "answers.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace orbell_print {
namespace {

bool ToInt(const std::string& s, int lo, int hi, int* out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

using Setter = std::function<bool(PrintOptions&, const std::string&)>;

const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options = {
      {"--model", [](PrintOptions& o, const std::string& v) {
         if (v != "A" && v != "B" && v != "a" && v != "b") return false;
         o.model = static_cast<char>(v[0] & ~0x20);
         return true;
       }},
      {"--tape", [](PrintOptions& o, const std::string& v) { return !(o.tape = v).empty(); }},
      {"--length", [](PrintOptions& o, const std::string& v) {
         int mm = 0;
         if (!ToInt(v, 1, 1000, &mm)) return false;
         o.lengthMm = mm;
         return true;
       }},
      {"--orientation", [](PrintOptions& o, const std::string& v) {
         if (v != "portrait" && v != "landscape") return false;
         o.orientation = v == "portrait" ? Orientation::kPortrait : Orientation::kLandscape;
         return true;
       }},
      {"--copies", [](PrintOptions& o, const std::string& v) { return ToInt(v, 1, 999, &o.copies); }},
      {"--machine", [](PrintOptions& o, const std::string& v) { return !(o.machine = v).empty(); }},
      {"--port", [](PrintOptions& o, const std::string& v) { return !(o.port = v).empty(); }},
      {"--out", [](PrintOptions& o, const std::string& v) { return !(o.out = v).empty(); }},
      {"--tape-image", [](PrintOptions& o, const std::string& v) { return !(o.tapeImage = v).empty(); }},
      {"--text", [](PrintOptions& o, const std::string& v) { return !(o.text = v).empty(); }},
      {"--font", [](PrintOptions& o, const std::string& v) { return !(o.font = v).empty(); }},
      {"--size", [](PrintOptions& o, const std::string& v) { return ToInt(v, 1, 999, &o.sizePt); }},
      {"--answer", [](PrintOptions& o, const std::string& v) { return AddAnswer(&o.answers, v); }},
  };
  return options;
}

}  // namespace

const char* Usage() {
  return "usage: orbell-print [--model A|B] [--tape CODE|NAME] [--length MM] [--orientation portrait|landscape]\n"
         "                    [--mirror] [--copies N] [--machine DIR] [--port PORT] [--out FILE.prn]\n"
         "                    [--tape-image FILE.png] [--answer QUESTION=CHOICE]...\n"
         "                    [[--fit] IMAGE.png | IMAGE.pbm] [--text TEXT [--font FACE] [--size PT]]\n"
         "       orbell-print --help\n"
         "A picture prints one pixel per dot, or at its physical size when the PNG records a resolution; a\n"
         "picture taller than the tape's printable width is scaled down to fit, and --fit scales it to that\n"
         "width. A picture and a text together print side by side along the tape, the picture first.\n"
         "--port sends the job through the spooler service and the language monitor to a printer on that\n"
         "port (USB001, or TCP_<address>, made through the \"ORBELL TCP/IP Port\" monitor when missing) and\n"
         "waits until it is printed or has failed: the exit status is 0 when it printed, 3 when it failed\n"
         "or was cancelled (1 when it could not be sent). While it waits the terminal shows the labels\n"
         "printed and the status monitor's questions, answered at the terminal or by --answer:\n"
         "  tape=print|cancel          the loaded tape is not the label's\n"
         "  temperature=continue|cancel  the printer is cold\n"
         "  settings=yes|no            the job's print settings before printing\n"
         "  reprint=resume|cancel      printing stopped and can go on from the next label\n"
         "  winder=resume|cancel       the label winder waits for its label\n"
         "Without --port the job ends in its spool file.\n";
}

std::optional<PrintOptions> ParseOptions(int argc, char** argv, std::string* error) {
  PrintOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      o.help = true;
      return o;
    }
    if (a == "--mirror" || a == "--fit") {
      (a == "--mirror" ? o.mirror : o.fit) = true;
      continue;
    }
    auto it = ValueOptions().find(a);
    if (it != ValueOptions().end()) {
      if (i + 1 >= argc || !it->second(o, argv[++i])) {
        *error = "bad value for " + a;
        return std::nullopt;
      }
      continue;
    }
    if (a.empty() || a[0] == '-' || !o.image.empty()) {
      *error = "unexpected argument " + a;
      return std::nullopt;
    }
    o.image = a;
  }
  if (o.image.empty() && o.text.empty()) {
    *error = "give a picture, --text, or both";
    return std::nullopt;
  }
  return o;
}

}  // namespace orbell_print
