#include "tape_choice.h"

#include <cstdlib>
#include <map>

#include "driver/common/model_tables.h"

namespace orbell_print {
namespace {

// The user-interface library's texts of the continuous tapes, by string id; die-cut labels go by code.
const std::map<int, std::string>& TapeTexts() {
  static const std::map<int, std::string> texts = {
      {301, "4mmテープ"},      {302, "6mmテープ"},  {303, "9mmテープ"},         {304, "12mmテープ"},
      {305, "18mmテープ"},     {306, "24mmテープ"}, {307, "36mmテープ"},        {328, "50mmテープ"},
      {308, "24mm(ｹｰﾌﾞﾙ用)"}, {309, "36mm(ｹｰﾌﾞﾙ用)"}, {310, "24mm(ｲﾝﾃﾞｯｸｽ用)"},
  };
  return texts;
}

TapeChoice RowChoice(int row) {
  const TAPE_TABLE& t = kTapeTable[row];
  TapeChoice c{row, t.paperCode, t.width, (t.flags & TAPE_FLAG_DIE_CUT) != 0, {}};
  auto text = TapeTexts().find(t.stringId);
  c.name = text != TapeTexts().end() ? text->second : "die-cut label " + std::to_string(t.paperCode);
  return c;
}

// "12mm" names the plain tape "12mmテープ".
bool NameMatches(const std::string& name, const std::string& asked) {
  return name == asked || name == asked + "テープ";
}

}  // namespace

std::optional<TapeChoice> TapeOfPaperCode(int paperCode) {
  int row = FindTapeRow(paperCode);
  if (row < 0) return std::nullopt;
  return RowChoice(row);
}

std::optional<TapeChoice> FindTape(const std::string& codeOrName) {
  char* end = nullptr;
  long code = std::strtol(codeOrName.c_str(), &end, 10);
  if (!codeOrName.empty() && !*end) return TapeOfPaperCode(static_cast<int>(code));
  for (int row = 0; row < GetTapeRowCount(); ++row) {
    TapeChoice c = RowChoice(row);
    if (NameMatches(c.name, codeOrName)) return c;
  }
  return std::nullopt;
}

std::string ListTapes() {
  std::string list;
  for (int row = 0; row < GetTapeRowCount(); ++row) {
    TapeChoice c = RowChoice(row);
    list += "  " + std::to_string(c.paperCode) + "  " + c.name + "\n";
  }
  return list;
}

}  // namespace orbell_print
