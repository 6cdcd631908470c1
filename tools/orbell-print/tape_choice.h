// The tapes of the model this program was built for, found by paper code or by name.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orbell_print {

struct TapeChoice {
  int row = -1;
  int paperCode = 0;
  int widthTenthMm = 0;
  bool dieCut = false;
  std::string name;  // UTF-8
};

// "261", "12mmテープ" or "12mm"; nullopt when the model has no such tape.
std::optional<TapeChoice> FindTape(const std::string& codeOrName);
std::optional<TapeChoice> TapeOfPaperCode(int paperCode);
// One line per tape, for the error message of an unknown tape.
std::string ListTapes();

}  // namespace orbell_print
