// Where the picture and the text go on the label, in device dots of the page as oriented: the
// picture first along the tape, then the text, each centred across it.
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
  std::optional<RECT> picture;  // page rectangle the picture is stretched into
  std::optional<RECT> text;     // the text's cell: its left/top is the text origin
  int fontHeight = 0;           // character cell height in dots
  int lengthMm = 0;             // the label length that holds the content with its margins
  std::string note;             // what the user should know: a picture scaled down to fit
};

// Blank tape before, between and after the pieces along the tape, in millimetres.
inline constexpr int kMarginMm = 2;

std::optional<LabelLayout> LayOut(HDC dc, const PageArea& area, const PrintOptions& o, const SourcePicture* picture,
                                  std::string* error);
bool DrawLabel(HDC dc, const LabelLayout& layout, const PrintOptions& o, const SourcePicture* picture,
               std::string* error);

}  // namespace orbell_print
