// Where the picture or the text goes on the label, in device dots of the page as oriented.
#pragma once
#include <windows.h>
#include <wingdi.h>

#include <optional>
#include <string>

#include "print_options.h"
#include "source_picture.h"

namespace orbell_print {

struct PageArea {
  int across = 0;  // printable dots across the tape
  int along = 0;   // printable dots along it
  int dpi = 0;
  bool landscape = true;
};

struct LabelLayout {
  RECT target{};       // page coordinates of the picture, or the text's cell
  int fontHeight = 0;  // text: character cell height in dots
  int lengthMm = 0;    // the label length that holds the content with its margins
};

// A blank margin before and after the content along the tape, in millimetres.
inline constexpr int kLeadMarginMm = 2;

std::optional<LabelLayout> LayOut(HDC dc, const PageArea& area, const PrintOptions& o, const SourcePicture* picture,
                                  std::string* error);
bool DrawLabel(HDC dc, const LabelLayout& layout, const PrintOptions& o, const SourcePicture* picture,
               std::string* error);

}  // namespace orbell_print
