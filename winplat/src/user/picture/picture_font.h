// The dialog's font for the picture: the installed face that stands in for its name, through FreeType,
// drawn grey-scale onto the canvas.
#pragma once
#include <windows.h>

#include <memory>
#include <string_view>

#include "user/picture/canvas.h"

namespace winplat::picture {

class PictureFont {
 public:
  // height as in LOGFONTW: negative is the em in pixels, positive the cell. nullptr when no face is installed.
  static std::shared_ptr<PictureFont> open(std::u16string_view face, LONG height, LONG weight);
  ~PictureFont();
  int line_height() const { return line_height_; }
  int width(std::u16string_view text) const;
  // One line whose cell starts at y.
  void draw(Canvas& canvas, int x, int y, std::u16string_view text, Colour colour) const;

  struct Face;

 private:
  explicit PictureFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
  int ascent_ = 0, line_height_ = 0;
};

enum class Align { kLeft, kCentre, kRight };

// Text in a rectangle: lines broken at '\n' and where they would pass the right edge; '&' marks the next
// character (shown as it is; "&&" is one '&') unless no_prefix.
struct TextBox {
  RECT rect{};
  Align align = Align::kLeft;
  bool wrap = true;
  bool centre_vertically = false;
  bool no_prefix = false;
};
void draw_text(Canvas& canvas, const PictureFont& font, const TextBox& box, std::u16string_view text, Colour colour);

}  // namespace winplat::picture
