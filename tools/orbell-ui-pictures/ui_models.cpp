#include "ui_models.h"

namespace ui_pictures {

const UiModel* FindModel(std::string_view letter) {
  static const UiModel kModels[] = {
      {'a', u"ORBELL VT-M3100", "ORBM310UI.dll", u"ORBM310UI.DLL", {"paper", "graphics", "options", "utility", "advanced"}},
      {'b', u"ORBELL VT-M220", "ORBM220UI.dll", u"ORBM220UI.DLL", {"paper", "graphics", "options", "utility"}},
  };
  if (letter.size() != 1) return nullptr;
  for (const UiModel& m : kModels)
    if (letter[0] == m.letter || letter[0] == m.letter - 'a' + 'A') return &m;
  return nullptr;
}

}  // namespace ui_pictures
