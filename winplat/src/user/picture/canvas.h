// An RGB picture in memory: filled and framed rectangles, lines, and coverage blending for glyphs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace winplat::picture {

// 0x00RRGGBB.
using Colour = uint32_t;
constexpr Colour kFace = 0xF0F0F0, kWhite = 0xFFFFFF, kBlack = 0x000000, kShadow = 0xA0A0A0,
                 kDark = 0x696969, kText = 0x000000, kGrey = 0x6D6D6D, kHighlight = 0x0078D7,
                 kCaption = 0x99B4D1, kBar = 0x06B025;

class Canvas {
 public:
  Canvas(int width, int height, Colour background);
  int width() const { return width_; }
  int height() const { return height_; }
  Colour at(int x, int y) const;
  void put(int x, int y, Colour c);
  // Mixes c over the pixel by coverage 0..255.
  void blend(int x, int y, Colour c, int coverage);
  void fill(const RECT& r, Colour c);
  void frame(const RECT& r, Colour c);
  // A sunken (edit, list) or raised (button) frame two pixels deep.
  void edge(const RECT& r, bool sunken);
  void line(int x0, int y0, int x1, int y1, Colour c);
  // Pixels outside the clip are left alone; the clip starts as the whole picture.
  void set_clip(const RECT& r);
  RECT clip() const { return clip_; }
  const std::vector<Colour>& pixels() const { return pixels_; }

 private:
  int width_, height_;
  RECT clip_;
  std::vector<Colour> pixels_;
};

// Writes the picture as an 8-bit RGB PNG; false (and the last error set) when the file cannot be written.
bool write_png(const Canvas& canvas, const std::string& path);

}  // namespace winplat::picture
