// Plain pictures of the built-in controls, read through their own messages.
#include "user/picture/draw_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "user/picture/image_pixels.h"

#include "user/picture/surface_picture.h"

namespace winplat::picture {
namespace {

constexpr int kBox = 13;  // check box and radio button mark

void text_in(Paint& p, const RECT& r, std::u16string_view text, Colour c, Align a = Align::kLeft, bool vcentre = false,
             bool wrap = true, bool no_prefix = false) {
  if (!p.font || text.empty()) return;
  draw_text(p.canvas, *p.font, TextBox{r, a, wrap, vcentre, no_prefix}, text, c);
}

Colour text_colour(const View& v) { return v.enabled() ? kText : kGrey; }

void check_mark(Canvas& c, const RECT& box, Colour colour) {
  int x = box.left + 3, y = box.top + 6;
  for (int i = 0; i < 3; ++i) c.line(x, y + i, x + 2, y + 2 + i, colour);
  for (int i = 0; i < 3; ++i) c.line(x + 2, y + 2 + i, x + 7, y - 3 + i, colour);
}

void disc(Canvas& c, int cx, int cy, int radius, Colour colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x)
      if (x * x + y * y <= radius * radius) c.put(cx + x, cy + y, colour);
}

void draw_button(Paint& p, const View& v, const RECT& r) {
  DWORD kind = v.style() & BS_TYPEMASK;
  LRESULT check = v.ask(BM_GETCHECK), state = v.ask(BM_GETSTATE);
  std::u16string text = v.text();
  Colour tc = text_colour(v);
  // A button's text is one line, cut at its edge, unless the button asks for more.
  bool multiline = v.style() & BS_MULTILINE;
  if (kind == BS_GROUPBOX) {
    int half = p.font ? p.font->line_height() / 2 : 6;
    p.canvas.frame(RECT{r.left, r.top + half, r.right, r.bottom}, kShadow);
    int w = p.font ? p.font->width(text) + 4 : 0;
    if (w > 4) p.canvas.fill(RECT{r.left + 6, r.top, r.left + 6 + w, r.top + 2 * half}, kFace);
    text_in(p, RECT{r.left + 8, r.top, r.right, r.top + 2 * half + 2}, text, tc, Align::kLeft, false, false);
    return;
  }
  bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_OWNERDRAW && kind != BS_PUSHBOX) {
    int top = (r.top + r.bottom - kBox) / 2;
    RECT box{r.left, top, r.left + kBox, top + kBox};
    if (radio) {
      disc(p.canvas, box.left + 6, box.top + 6, 6, kDark);
      disc(p.canvas, box.left + 6, box.top + 6, 5, v.enabled() ? kWhite : kFace);
      if (check == BST_CHECKED) disc(p.canvas, box.left + 6, box.top + 6, 2, tc);
    } else {
      p.canvas.fill(box, v.enabled() ? kWhite : kFace);
      p.canvas.frame(box, kDark);
      if (check == BST_CHECKED) check_mark(p.canvas, box, tc);
      if (check == BST_INDETERMINATE) p.canvas.fill(RECT{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, kGrey);
    }
    text_in(p, RECT{r.left + kBox + 4, r.top, r.right, r.bottom}, text, tc, Align::kLeft, true, multiline);
    return;
  }
  bool pushed = state & BST_PUSHED;
  p.canvas.fill(r, kFace);
  p.canvas.edge(r, pushed);
  if (kind == BS_DEFPUSHBUTTON) p.canvas.frame(r, kBlack);
  text_in(p, RECT{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1}, text, tc, Align::kCentre, true, multiline);
}

// A bitmap at its own size from the control's corner.
void draw_bitmap(Paint& p, HBITMAP bitmap, const RECT& r) {
  auto image = bitmap ? bitmap_pixels(bitmap) : std::nullopt;
  if (image) draw_image(p.canvas, *image, r.left, r.top);
}

void draw_static(Paint& p, const View& v, const RECT& r) {
  DWORD style = v.style(), kind = style & SS_TYPEMASK;
  switch (kind) {
    case SS_ICON:
      return draw_icon(p, reinterpret_cast<HICON>(v.ask(STM_GETICON)), r);
    case SS_BITMAP:
      return draw_bitmap(p, reinterpret_cast<HBITMAP>(v.ask(STM_GETIMAGE, IMAGE_BITMAP)), r);
    case SS_BLACKRECT: return p.canvas.fill(r, kDark);
    case SS_GRAYRECT: return p.canvas.fill(r, kShadow);
    case SS_WHITERECT: return p.canvas.fill(r, kWhite);
    case SS_BLACKFRAME: return p.canvas.frame(r, kDark);
    case SS_GRAYFRAME: case SS_ETCHEDFRAME: return p.canvas.frame(r, kShadow);
    case SS_WHITEFRAME: return p.canvas.frame(r, kWhite);
    case SS_ETCHEDHORZ: return p.canvas.fill(RECT{r.left, r.top, r.right, r.top + 1}, kShadow);
    case SS_ETCHEDVERT: return p.canvas.fill(RECT{r.left, r.top, r.left + 1, r.bottom}, kShadow);
    default: break;
  }
  if (style & SS_SUNKEN) p.canvas.edge(r, true);
  Align a = kind == SS_CENTER ? Align::kCentre : kind == SS_RIGHT ? Align::kRight : Align::kLeft;
  bool wrap = kind != SS_LEFTNOWORDWRAP && kind != SS_SIMPLE;
  text_in(p, r, v.text(), text_colour(v), a, style & SS_CENTERIMAGE, wrap, style & SS_NOPREFIX);
}

void draw_edit(Paint& p, const View& v, const RECT& r) {
  DWORD style = v.style();
  p.canvas.fill(r, v.enabled() && !(style & ES_READONLY) ? kWhite : kFace);
  p.canvas.edge(r, true);
  std::u16string text = v.text();
  if (style & ES_PASSWORD) text.assign(text.size(), static_cast<char16_t>(v.ask(EM_GETPASSWORDCHAR)));
  Align a = (style & ES_CENTER) ? Align::kCentre : (style & ES_RIGHT) ? Align::kRight : Align::kLeft;
  text_in(p, RECT{r.left + 3, r.top + 2, r.right - 3, r.bottom - 2}, text, text_colour(v), a, !(style & ES_MULTILINE),
          style & ES_MULTILINE, true);
}

void arrow(Canvas& c, const RECT& r, bool up, Colour colour) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    int y = up ? cy - 2 + i : cy + 1 - i;
    c.fill(RECT{cx - i, y, cx + i + 1, y + 1}, colour);
  }
}

// Rows of items from `top`; selected ones highlighted.
template <class Selected>
void draw_rows(Paint& p, const View& v, const RECT& area, UINT len_msg, UINT text_msg, int count, int top, int height,
               Selected selected) {
  for (int i = std::max(top, 0), y = area.top; i < count && y < area.bottom; ++i, y += height) {
    RECT row{area.left, y, area.right, std::min<LONG>(y + height, area.bottom)};
    bool on = selected(i);
    if (on) p.canvas.fill(row, kHighlight);
    text_in(p, RECT{row.left + 2, row.top, row.right - 2, row.bottom}, v.item(len_msg, text_msg, static_cast<WPARAM>(i)),
            on ? kWhite : text_colour(v), Align::kLeft, true, false, true);
  }
}

void draw_combo(Paint& p, const View& v, const RECT& r) {
  int field = std::max<int>(static_cast<int>(v.ask(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1))), 8);
  int row = std::max<int>(static_cast<int>(v.ask(CB_GETITEMHEIGHT, 0)), 8);
  RECT f{r.left, r.top, r.right, std::min<LONG>(r.top + field, r.bottom)};
  p.canvas.fill(f, v.enabled() ? kWhite : kFace);
  p.canvas.edge(f, true);
  RECT button{f.right - 17, f.top + 2, f.right - 2, f.bottom - 2};
  p.canvas.fill(button, kFace);
  p.canvas.edge(button, false);
  arrow(p.canvas, button, false, v.enabled() ? kText : kGrey);
  text_in(p, RECT{f.left + 3, f.top, button.left - 1, f.bottom}, v.text(), text_colour(v), Align::kLeft, true, false,
          true);
  if (!v.ask(CB_GETDROPPEDSTATE)) return;
  int count = static_cast<int>(v.ask(CB_GETCOUNT));
  int current = static_cast<int>(v.ask(CB_GETCURSEL));
  RECT list{r.left, f.bottom, r.right, f.bottom + row * std::max(count, 1) + 2};
  p.canvas.fill(list, kWhite);
  p.canvas.frame(list, kDark);
  draw_rows(p, v, RECT{list.left + 1, list.top + 1, list.right - 1, list.bottom - 1}, CB_GETLBTEXTLEN, CB_GETLBTEXT,
            count, 0, row, [&](int i) { return i == current; });
}

void draw_list(Paint& p, const View& v, const RECT& r) {
  p.canvas.fill(r, kWhite);
  p.canvas.edge(r, true);
  int count = static_cast<int>(v.ask(LB_GETCOUNT));
  int height = std::max<int>(static_cast<int>(v.ask(LB_GETITEMHEIGHT)), 8);
  draw_rows(p, v, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, LB_GETTEXTLEN, LB_GETTEXT, count,
            static_cast<int>(v.ask(LB_GETTOPINDEX)), height, [&](int i) { return v.ask(LB_GETSEL, static_cast<WPARAM>(i)) > 0; });
}

void draw_up_down(Paint& p, const View& v, const RECT& r) {
  bool horizontal = v.style() & UDS_HORZ;
  RECT a = r, b = r;
  if (horizontal) a.right = b.left = (r.left + r.right) / 2;
  else a.bottom = b.top = (r.top + r.bottom) / 2;
  for (const RECT& half : {a, b}) {
    p.canvas.fill(half, kFace);
    p.canvas.edge(half, false);
  }
  arrow(p.canvas, a, true, v.enabled() ? kText : kGrey);
  arrow(p.canvas, b, false, v.enabled() ? kText : kGrey);
}

RECT offset(const RECT& in, const RECT& by) { return RECT{in.left + by.left, in.top + by.top, in.right + by.left, in.bottom + by.top}; }

// Tick marks beside the channel: at both ends, and at every position with TBS_AUTOTICKS; below (right
// of) it, above (left of) it with TBS_TOP, on both sides with TBS_BOTH.
void draw_ticks(Paint& p, const View& v, const RECT& r, const RECT& c) {
  DWORD style = v.style();
  if (style & TBS_NOTICKS) return;
  long long min = v.ask(TBM_GETRANGEMIN), max = v.ask(TBM_GETRANGEMAX), range = max - min;
  if (range < 0) return;
  bool vertical = style & TBS_VERT;
  std::vector<long long> at{min, max};
  if ((style & TBS_AUTOTICKS) && range <= 4096)
    for (long long pos = min + 1; pos < max; ++pos) at.push_back(pos);
  bool before = (style & TBS_BOTH) || (style & TBS_TOP), after = (style & TBS_BOTH) || !(style & TBS_TOP);
  Colour colour = v.enabled() ? kText : kShadow;
  for (long long pos : at) {
    if (vertical) {
      int y = c.top + static_cast<int>(range ? (pos - min) * (c.bottom - c.top) / range : 0);
      if (after) p.canvas.fill(RECT{c.right + 3, y, std::min<LONG>(c.right + 7, r.right), y + 1}, colour);
      if (before) p.canvas.fill(RECT{std::max<LONG>(c.left - 7, r.left), y, c.left - 3, y + 1}, colour);
    } else {
      int x = c.left + static_cast<int>(range ? (pos - min) * (c.right - c.left) / range : 0);
      if (after) p.canvas.fill(RECT{x, c.bottom + 3, x + 1, std::min<LONG>(c.bottom + 7, r.bottom)}, colour);
      if (before) p.canvas.fill(RECT{x, std::max<LONG>(c.top - 7, r.top), x + 1, c.top - 3}, colour);
    }
  }
}

void draw_trackbar(Paint& p, const View& v, const RECT& r) {
  RECT channel{}, thumb{};
  v.ask(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  v.ask(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  RECT c = offset(channel, r), t = offset(thumb, r);
  p.canvas.fill(c, kWhite);
  p.canvas.edge(c, true);
  draw_ticks(p, v, r, c);
  if (v.style() & TBS_NOTHUMB) return;
  p.canvas.fill(t, v.enabled() ? kFace : kShadow);
  p.canvas.edge(t, false);
}

std::u16string tab_text(const View& v, int index) {
  char16_t buffer[128] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 128;
  v.ask(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

// The tabs in a row above the body; the current one white, raised two pixels and open to the body.
void draw_tab(Paint& p, const View& v, const RECT& r) {
  int count = static_cast<int>(v.ask(TCM_GETITEMCOUNT));
  int current = static_cast<int>(v.ask(TCM_GETCURSEL));
  std::vector<std::pair<int, RECT>> tabs;
  RECT body{r.left, r.top, r.right, r.bottom};
  for (int i = 0; i < count; ++i) {
    RECT tab{};
    if (!v.ask(TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab))) continue;
    RECT t = offset(tab, r);
    body.top = std::max(body.top, t.bottom);
    tabs.emplace_back(i, t);
  }
  p.canvas.frame(body, kShadow);
  for (auto [i, t] : tabs) {
    if (i == current) continue;
    t.top += 2;
    p.canvas.fill(t, kFace);
    p.canvas.frame(t, kShadow);
    text_in(p, t, tab_text(v, i), text_colour(v), Align::kCentre, true, false);
  }
  for (auto [i, t] : tabs) {
    if (i != current) continue;
    RECT raised{t.left - 2, std::max(t.top - 2, r.top), t.right + 2, t.bottom + 1};
    p.canvas.fill(raised, kWhite);
    p.canvas.frame(RECT{raised.left, raised.top, raised.right, raised.bottom + 1}, kShadow);
    p.canvas.fill(RECT{raised.left + 1, raised.bottom - 1, raised.right - 1, raised.bottom + 1}, kWhite);
    text_in(p, t, tab_text(v, i), text_colour(v), Align::kCentre, true, false);
  }
}

void draw_progress(Paint& p, const View& v, const RECT& r) {
  PBRANGE range{};
  v.ask(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
  int pos = static_cast<int>(v.ask(PBM_GETPOS));
  p.canvas.fill(r, kWhite);
  p.canvas.frame(r, kShadow);
  long long span = static_cast<long long>(range.iHigh) - range.iLow;
  if (span <= 0) return;
  long long width = (r.right - r.left - 2) * (static_cast<long long>(pos) - range.iLow) / span;
  p.canvas.fill(RECT{r.left + 1, r.top + 1, r.left + 1 + static_cast<LONG>(std::clamp(width, 0LL, 100000LL)), r.bottom - 1}, kBar);
}

struct ClassDrawing {
  const char16_t* name;
  void (*draw)(Paint&, const View&, const RECT&);
};

constexpr ClassDrawing kDrawings[] = {
    {WC_BUTTONW, draw_button},     {WC_STATICW, draw_static},       {WC_EDITW, draw_edit},
    {WC_COMBOBOXW, draw_combo},    {WC_LISTBOXW, draw_list},        {UPDOWN_CLASSW, draw_up_down},
    {TRACKBAR_CLASSW, draw_trackbar}, {WC_TABCONTROLW, draw_tab},   {PROGRESS_CLASSW, draw_progress},
};

bool same_name(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
           return up(x) == up(y);
         });
}

}  // namespace

void draw_icon(Paint& p, HICON icon, const RECT& r) {
  if (!icon) return;
  int size = std::min(r.right - r.left, r.bottom - r.top);
  if (size <= 4) return;
  RECT box{r.left, r.top, r.left + size, r.top + size};
  int cx = box.left + size / 2, cy = box.top + size / 2;
  DWORD error = GetLastError();
  bool warning = icon == LoadIconW(nullptr, IDI_WARNING), stop = icon == LoadIconW(nullptr, IDI_ERROR);
  bool info = icon == LoadIconW(nullptr, IDI_INFORMATION), question = icon == LoadIconW(nullptr, IDI_QUESTION);
  SetLastError(error);
  if (warning) {
    for (int y = 0; y < size; ++y) {
      int half = y / 2;
      p.canvas.fill(RECT{cx - half, box.top + y, cx + half + 1, box.top + y + 1}, 0xFFCC00);
    }
    p.canvas.fill(RECT{cx - 1, box.top + size / 3, cx + 1, box.top + size * 2 / 3}, kBlack);
    p.canvas.fill(RECT{cx - 1, box.bottom - size / 6 - 2, cx + 1, box.bottom - size / 6}, kBlack);
    return;
  }
  if (stop || info || question) {
    disc(p.canvas, cx, cy, size / 2 - 1, stop ? 0xD83B01 : 0x1E64C8);
    if (stop) {
      p.canvas.line(cx - size / 5, cy - size / 5, cx + size / 5, cy + size / 5, kWhite);
      p.canvas.line(cx - size / 5, cy + size / 5, cx + size / 5, cy - size / 5, kWhite);
    } else {
      p.canvas.fill(RECT{cx - 1, cy - size / 6, cx + 1, cy + size / 4}, kWhite);
      p.canvas.fill(RECT{cx - 1, cy - size / 3, cx + 1, cy - size / 4}, kWhite);
    }
    return;
  }
  if (auto image = icon_pixels(icon, size)) {
    draw_image(p.canvas, *image, box.left, box.top);
    return;
  }
  p.canvas.fill(box, 0xC8D7EB);
  p.canvas.frame(box, kDark);
}

void draw_control(Paint& p, const View& v, const RECT& r) {
  if (draw_surface(p, v, r)) return;
  std::u16string name = v.class_name();
  for (const auto& d : kDrawings)
    if (same_name(name, d.name)) return d.draw(p, v, r);
  p.canvas.frame(r, kShadow);  // a class of the program's own: its frame and text
  text_in(p, RECT{r.left + 2, r.top + 1, r.right - 2, r.bottom - 1}, v.text(), text_colour(v));
}

}  // namespace winplat::picture
