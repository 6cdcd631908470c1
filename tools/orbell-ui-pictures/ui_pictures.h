// The pictures of one model's user interface, taken as a person sees it: the document sheet opened by
// an application (DocumentPropertiesW with a prompt) and each of its tabs clicked in turn, the About
// box opened from the paper page, the printer sheet, and the print-parameters dialog (no sheet shows
// it: it is shown as the one page of a sheet of its own).
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui_models.h"

namespace ui_pictures {

struct PictureRun {
  const UiModel* model = nullptr;
  std::filesystem::path out;  // <letter>-<what>.png are written here
  HANDLE printer = nullptr;   // opened with full access
  std::u16string name;
  HMODULE library = nullptr;  // the installed user-interface library
  std::vector<std::filesystem::path> written;
  std::vector<std::string> notShown;  // what did not show, and why
  bool aboutTaken = false;
};

// The document sheet's pages (and the About box when the paper page opens it); false when the sheet
// did not show or a page could not be shown.
bool ShootDocumentSheet(PictureRun& run);
void ShootPrinterSheet(PictureRun& run);
// The About box from its template when no page opened it, and the print-parameters dialog.
void ShootTemplateDialogs(PictureRun& run);

}  // namespace ui_pictures
