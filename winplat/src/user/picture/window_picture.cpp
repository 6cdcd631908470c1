// Drawing a window tree: the frame and title of a top-level window, then each visible child in order,
// each clipped to its parent.
#include <wingdi.h>
#include <winplat/ui_picture_control.h>

#include <algorithm>
#include <string>

#include "base/api_edge.h"
#include "user/picture/draw_controls.h"

namespace winplat::picture {
namespace {

constexpr int kBorder = 1;
constexpr int kTitle = 22;
// Each side is clamped to this, which bounds the canvas however large a window says it is.
constexpr int kMaxSide = 8192;
constexpr int kMaxDepth = 32;
constexpr char16_t kDefaultFace[] = u"MS Shell Dlg";
constexpr LONG kDefaultHeight = -12;

// The window is asked for its font, and the default face stands in when it names none or the
// handle does not describe a font. The last error is put back after the GetObjectW probe, so a
// failed probe does not show to the caller.
std::shared_ptr<PictureFont> font_of(const View& v) {
  LOGFONTW lf{};
  auto font = reinterpret_cast<HFONT>(v.ask(WM_GETFONT));
  DWORD error = GetLastError();
  bool known = font && GetObjectW(font, sizeof lf, &lf) == sizeof lf;
  SetLastError(error);
  if (!known) return PictureFont::open(kDefaultFace, kDefaultHeight, FW_NORMAL);
  return PictureFont::open(lf.lfFaceName, lf.lfHeight, lf.lfWeight);
}

// WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared: a window with just
// a border gets no title.
bool has_title(const View& v) { return !(v.style() & WS_CHILD) && (v.style() & WS_CAPTION) == WS_CAPTION; }

// `origin`: where the screen's (0, 0) falls in the picture.
void draw_children(Paint& p, HWND parent, POINT origin, const RECT& clip, int depth) {
  if (depth > kMaxDepth) return;
  // The handles are gathered before any child is drawn, so the sibling walk does not depend on
  // what drawing does to the windows. The count is capped at 4096.
  std::vector<HWND> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c && children.size() < 4096; c = GetWindow(c, GW_HWNDNEXT))
    children.push_back(c);
  for (HWND c : children) {
    View v(c);
    if (!v.visible()) continue;
    RECT r{};
    if (!GetWindowRect(c, &r)) continue;
    // With a titled window at screen (100, 50), `origin` is (-99, -27), so a child at screen (110,
    // 80) lands at (11, 53).
    RECT at{origin.x + r.left, origin.y + r.top, origin.x + r.right, origin.y + r.bottom};
    RECT inner{std::max(at.left, clip.left), std::max(at.top, clip.top), std::min(at.right, clip.right),
               std::min(at.bottom, clip.bottom)};
    // A child wholly outside its parent's clip is skipped together with everything below it.
    if (inner.right <= inner.left || inner.bottom <= inner.top) continue;
    p.canvas.set_clip(inner);
    // The control gets its full rectangle, not the clipped one, so a half-hidden control keeps its
    // layout and the canvas clip cuts it.
    draw_control(p, v, at);
    draw_children(p, c, origin, inner, depth + 1);
  }
  // The loop leaves the last child's clip set, so the parent's is put back.
  p.canvas.set_clip(clip);
}

void draw_frame(Paint& p, const View& v, int width) {
  p.canvas.frame(RECT{0, 0, p.canvas.width(), p.canvas.height()}, kDark);
  RECT bar{kBorder, kBorder, kBorder + width, kBorder + kTitle};
  p.canvas.fill(bar, kCaption);
  if (p.font) draw_text(p.canvas, *p.font, TextBox{RECT{bar.left + 6, bar.top, bar.right - 26, bar.bottom}, Align::kLeft, false, true, true}, v.text(), kText);
  if (v.style() & WS_SYSMENU) {
    int x = bar.right - 16, y = bar.top + 6;
    p.canvas.line(x, y, x + 9, y + 9, kText);
    p.canvas.line(x, y + 9, x + 9, y, kText);
  }
}

std::optional<WindowPicture> draw(HWND hwnd) {
  View v(hwnd);
  RECT r{};
  if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &r)) throw edge::Failure{ERROR_INVALID_WINDOW_HANDLE};
  // The lower bound of 1 keeps the canvas from being empty for a window of zero size.
  int width = std::clamp<int>(r.right - r.left, 1, kMaxSide), height = std::clamp<int>(r.bottom - r.top, 1, kMaxSide);
  bool title = has_title(v);
  POINT client = title ? POINT{kBorder, kBorder + kTitle} : POINT{0, 0};
  // The frame is added around the window's rectangle, not taken from it: a titled 200 by 100
  // window gives a 202 by 124 picture.
  Canvas canvas(width + (title ? 2 * kBorder : 0), height + (title ? kTitle + 2 * kBorder : 0), kFace);
  auto font = font_of(v);
  Paint p{canvas, font.get()};
  if (title) draw_frame(p, v, width);
  RECT area{client.x, client.y, client.x + width, client.y + height};
  canvas.set_clip(area);
  // A child window pictured alone draws itself first; for a top-level window just the frame and
  // the children are drawn.
  if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) draw_control(p, v, area);
  draw_children(p, hwnd, POINT{client.x - r.left, client.y - r.top}, area, 0);
  WindowPicture out;
  out.width = canvas.width();
  out.height = canvas.height();
  out.client = client;
  out.pixels = canvas.pixels();
  return out;
}

}  // namespace
}  // namespace winplat::picture

namespace winplat {

std::optional<WindowPicture> DrawWindowPicture(HWND hwnd) {
  return edge::call("DrawWindowPicture", std::optional<WindowPicture>(), [&] { return picture::draw(hwnd); });
}

bool WriteWindowPicture(HWND hwnd, const std::filesystem::path& png) {
  return edge::call("WriteWindowPicture", false, [&]() -> bool {
    // `draw` either throws or returns a picture, so the optional is used without a test.
    auto pic = picture::draw(hwnd);
    picture::Canvas canvas(pic->width, pic->height, 0);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) canvas.put(x, y, pic->at(x, y));
    return picture::write_png(canvas, png.string());
  });
}

}  // namespace winplat
