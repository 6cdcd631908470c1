// FreeType faces for the picture, shared by file and size.
#include "user/picture/picture_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/engine_font.h"

namespace winplat::picture {

// The face of the font's name, and a Japanese face for the characters it does not have.
struct PictureFont::Face {
  // Each Face has a library of its own, so fonts share no FreeType state and one lock per Face is
  // enough.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // Stays null when the main face is already the Japanese file, or when that file is absent or
  // cannot be opened or sized.
  FT_Face fallback = nullptr;
  // Loading a character overwrites the face's single glyph slot, so width and draw hold this from
  // the load until they have read the slot.
  mutable std::mutex lock;
  FT_Face for_char(char32_t c) const {
    // Index 0 is the missing glyph. A character that neither face has is therefore shown as the
    // fallback's missing glyph.
    return fallback && FT_Get_Char_Index(face, c) == 0 ? fallback : face;
  }
  // Faces go before the library: closing the library also destroys its remaining faces, and
  // closing them afterwards would free them twice.
  ~Face() {
    if (fallback) FT_Done_Face(fallback);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

constexpr LONG kDefaultHeight = -12;  // 9 points at 96 dots per inch
constexpr LONG kMaxHeight = 200;
constexpr char16_t kFallbackFace[] = u"MS PGothic";

// Code points of UTF-16 text; a lone surrogate stands for itself.
std::vector<char32_t> code_points(std::u16string_view text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // A high surrogate joins only a low one right after it, and the index then skips that one:
    // D83D DE00 gives 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    out.push_back(c);
  }
  return out;
}

}  // namespace

PictureFont::PictureFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
PictureFont::~PictureFont() = default;

std::shared_ptr<PictureFont> PictureFont::open(std::u16string_view face, LONG height, LONG weight) {
  // A height out of range is replaced, not clamped: 250 becomes -12, not 200. This comes before
  // the cache lookup, so such requests share one entry.
  if (height == 0 || height < -kMaxHeight || height > kMaxHeight) height = kDefaultHeight;
  std::string file = engine::FontFileFor(face, weight);
  if (file.empty()) return nullptr;
  static std::mutex lock;
  // The weak pointers keep no font alive: it closes with its last user, and a later request opens
  // it again. The lock is held while opening, so two threads do not load the same font twice.
  static std::map<std::pair<std::string, LONG>, std::weak_ptr<PictureFont>> cache;
  std::lock_guard guard(lock);
  // A first request creates an empty entry here, which locks to null just as an expired one does.
  if (auto found = cache[{file, height}].lock()) return found;
  auto f = std::make_unique<Face>();
  // On a failed return, Face's destructor releases whatever had been opened by then.
  if (FT_Init_FreeType(&f->library) || FT_New_Face(f->library, file.c_str(), 0, &f->face)) return nullptr;
  // A negative height is used as the em directly, so -12 gives 12 pixels. A positive one is a cell
  // height, of which the em is taken as 85 percent: 20 gives 17.
  auto pixels = static_cast<FT_UInt>(std::lround(height < 0 ? -double(height) : height * 0.85));
  if (FT_Set_Pixel_Sizes(f->face, 0, pixels)) return nullptr;
  std::string japanese = engine::FontFileFor(kFallbackFace, weight);
  // The block runs only when the fallback opened but could not be sized; the font then goes on
  // without it.
  if (!japanese.empty() && japanese != file && !FT_New_Face(f->library, japanese.c_str(), 0, &f->fallback) &&
      FT_Set_Pixel_Sizes(f->fallback, 0, pixels)) {
    FT_Done_Face(f->fallback);
    f->fallback = nullptr;
  }
  std::shared_ptr<PictureFont> font(new PictureFont(std::move(f)));
  // FreeType's metrics are in 64ths of a pixel and the descender is negative. An ascender of 704
  // and a descender of -192 give an ascent of 11 and a line height of 14.
  const auto& m = font->face_->face->size->metrics;
  font->ascent_ = static_cast<int>(m.ascender >> 6);
  font->line_height_ = static_cast<int>((m.ascender - m.descender) >> 6);
  cache[{file, height}] = font;
  return font;
}

// Sums the whole-pixel advances that draw also steps by, without kerning, so measured and drawn
// text agree. A character that fails to load adds nothing. The lock is not recursive, so this must
// not be called while holding it.
int PictureFont::width(std::u16string_view text) const {
  std::lock_guard guard(face_->lock);
  int w = 0;
  for (char32_t c : code_points(text)) {
    FT_Face f = face_->for_char(c);
    if (!FT_Load_Char(f, c, FT_LOAD_DEFAULT)) w += static_cast<int>(f->glyph->advance.x >> 6);
  }
  return w;
}

void PictureFont::draw(Canvas& canvas, int x, int y, std::u16string_view text, Colour colour) const {
  std::lock_guard guard(face_->lock);
  // Callers give the top of the cell, but glyphs are placed from the baseline. bitmap_top counts
  // upwards from it and is therefore subtracted below.
  int baseline = y + ascent_;
  for (char32_t c : code_points(text)) {
    FT_Face f = face_->for_char(c);
    if (FT_Load_Char(f, c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = f->glyph;
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col)
        canvas.blend(x + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row),
                     colour, b.buffer[row * static_cast<unsigned>(b.pitch) + col]);
    x += static_cast<int>(g->advance.x >> 6);
  }
}

namespace {

// The character after '&' is copied without being examined, which is how "&&" yields one '&'. A
// final '&' has nothing to mark and stays: "A&&B &C&" becomes "A&B C&".
std::u16string without_prefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// Characters of scripts written without spaces: a line may break before or after each of them.
bool wide(char16_t c) {
  return (c >= 0x2E80 && c < 0xA000) || (c >= 0xAC00 && c < 0xD800) || (c >= 0xF900 && c < 0xFB00) ||
         (c >= 0xFF00 && c < 0xFFF0);
}

// Where the line's last word starts (after a space, or at a wide character); 0 when it is one word.
size_t last_break(std::u16string_view line) {
  // The line must not be empty, or size() - 1 would wrap. Searching from the end finds the last
  // break: "foo bar" gives 4.
  for (size_t i = line.size() - 1; i > 0; --i)
    if (line[i - 1] == u' ' || wide(line[i - 1]) || wide(line[i])) return i;
  return 0;
}

// Lines of at most `width` pixels, broken between words as the platform breaks them: a word longer
// than a line stays whole (and is cut at the edge).
std::vector<std::u16string> lines_of(const PictureFont& font, std::u16string_view text, int width, bool wrap) {
  // Starting with one line means that empty text still yields a line, and so does a trailing '\n'.
  std::vector<std::u16string> lines(1);
  for (char16_t c : text) {
    if (c == u'\r') continue;
    if (c == u'\n') {
      lines.emplace_back();
      continue;
    }
    std::u16string& line = lines.back();
    line.push_back(c);
    // The line is measured again after each character, so it is broken as soon as it passes the
    // width. A single character is never moved on, however narrow the box.
    if (!wrap || line.size() == 1 || font.width(line) <= width) continue;
    size_t at = last_break(line);
    if (at == 0) continue;
    // The tail is copied before the line is cut. The push_back below may move the vector's
    // storage, after which the reference `line` is no longer valid.
    std::u16string rest = line.substr(at);
    line.erase(at);
    while (!line.empty() && line.back() == u' ') line.pop_back();
    // Spaces at the break belong to neither line. If "one two" passes the width at 't', the lines
    // become "one" and "t", and the following characters join the second.
    size_t first = rest.find_first_not_of(u' ');
    lines.push_back(first == std::u16string::npos ? std::u16string() : rest.substr(first));
  }
  return lines;
}

}  // namespace

void draw_text(Canvas& canvas, const PictureFont& font, const TextBox& box, std::u16string_view text, Colour colour) {
  // Prefix marks are removed before breaking and measuring, so they take up no width.
  std::u16string shown = box.no_prefix ? std::u16string(text) : without_prefixes(text);
  int width = box.rect.right - box.rect.left;
  auto lines = lines_of(font, shown, width, box.wrap);
  int y = box.rect.top;
  int total = font.line_height() * static_cast<int>(lines.size());
  // Text taller than the box gets a negative offset and loses about as much at the top as at the
  // bottom.
  if (box.centre_vertically) y += (box.rect.bottom - box.rect.top - total) / 2;
  RECT saved = canvas.clip();
  // The box is intersected with the clip already set, so text cannot escape the caller's area. The
  // old clip is put back at the end.
  canvas.set_clip(RECT{std::max(saved.left, box.rect.left), std::max(saved.top, box.rect.top),
                       std::min(saved.right, box.rect.right), std::min(saved.bottom, box.rect.bottom)});
  for (const auto& line : lines) {
    int w = font.width(line);
    int x = box.align == Align::kLeft     ? box.rect.left
            : box.align == Align::kCentre ? box.rect.left + (width - w) / 2
                                          : box.rect.right - w;
    font.draw(canvas, x, y, line, colour);
    y += font.line_height();
  }
  canvas.set_clip(saved);
}

}  // namespace winplat::picture
