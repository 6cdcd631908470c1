// The two models as the pictures tool knows them: the printer and its user-interface library, and the
// names of the document sheet's pages in tab order (the picture files' names).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ui_pictures {

struct UiModel {
  char letter;                     // 'a' or 'b': the prefix of the picture files
  const char16_t* printer;         // also the driver's name
  const char* library;             // the user-interface library as the build names it
  const char16_t* installedAs;     // its file name in the machine's driver folder
  std::vector<const char*> pages;  // document sheet, tab order
};

// nullptr for a letter that is no model.
const UiModel* FindModel(std::string_view letter);

}  // namespace ui_pictures
