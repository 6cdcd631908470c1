// The surfaces of the controls that paint through one, by window.
#include "user/controls/control_surface.h"

#include <wingdi.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace winplat::user::controls {
namespace {

// Keeps a map from window to surface, with two sets of pixels in each: the bitmap being drawn on
// and a copy of the last published frame. keep_surface enters a window, begin_surface or
// resume_surface gives a DC to draw on, publish_surface makes the copy and drop_surface removes
// the entry. The registry lock guards the map and the published copy, while drawing happens
// outside it on the owner thread.
constexpr uint8_t kFaceLevel = 0xF0;  // the dialog face colour, RGB(240, 240, 240)

struct Surface {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
  SurfacePixels shown;
  bool painted = false;
};

struct Registry {
  std::mutex lock;
  std::map<HWND, Surface> surfaces;
};

Registry& registry() {
  // Allocated once and not deleted, so the lock and map stay usable while the process shuts down.
  static auto* r = new Registry;
  return *r;
}

void free_gdi(Surface& s) {
  if (s.dc) {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(s.dc, s.old);
    DeleteDC(s.dc);
  }
  if (s.bitmap) DeleteObject(s.bitmap);
  s.dc = nullptr, s.bitmap = nullptr, s.old = nullptr, s.bits = nullptr;
  s.width = s.height = 0;
}

// A DC over a new top-down 32-bpp DIB section of w x h.
bool make_gdi(Surface& s, int w, int h) {
  BITMAPINFO info{};
  // The negative height puts the top row first. At 32 bits a pixel, rows have no padding, so the
  // pixels are one run of w * h values.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  s.dc = s.bitmap ? CreateCompatibleDC(nullptr) : nullptr;
  s.old = s.dc ? SelectObject(s.dc, s.bitmap) : nullptr;
  // A failure at either earlier step also leaves old null, so this one test covers all three, and
  // free_gdi copes with a half-made surface.
  if (!s.old) {
    free_gdi(s);
    return false;
  }
  s.bits = static_cast<uint32_t*>(bits);
  s.width = w, s.height = h;
  return true;
}

bool at_or_below(HWND h, HWND root) {
  for (int depth = 0; h && depth < 64; ++depth) {
    if (h == root) return true;
    // For a window that is not a child, the parent value is its owner. Stopping here keeps an
    // owned dialog from counting as part of its owner.
    if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) return false;
    h = reinterpret_cast<HWND>(GetWindowLongPtrW(h, GWLP_HWNDPARENT));
  }
  return false;
}

}  // namespace

void keep_surface(HWND h) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  r.surfaces.try_emplace(h);
}

namespace {

HDC open_surface(HWND h, bool clear) {
  RECT client{};
  if (!GetClientRect(h, &client)) return nullptr;
  // An empty client area still gets a 1 x 1 bitmap, since a DIB section cannot have a zero side.
  int w = std::max<int>(client.right, 1), height = std::max<int>(client.bottom, 1);
  auto& r = registry();
  Surface* s = nullptr;
  {
    std::lock_guard g(r.lock);
    auto it = r.surfaces.find(h);
    if (it == r.surfaces.end()) return nullptr;
    s = &it->second;  // map nodes stay put; only this thread frees or remakes them
  }
  if (!s->dc || s->width != w || s->height != height) {
    free_gdi(*s);
    if (!make_gdi(*s, w, height)) return nullptr;
    // A new bitmap holds nothing worth keeping, so even a resume starts from the face colour.
    clear = true;
  }
  // Filling by bytes works because the colour's three channels are equal.
  if (clear) std::memset(s->bits, kFaceLevel, size_t(w) * size_t(height) * 4);
  return s->dc;
}

}  // namespace

HDC begin_surface(HWND h) { return open_surface(h, true); }

HDC resume_surface(HWND h) { return open_surface(h, false); }

void publish_surface(HWND h) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.surfaces.find(h);
  if (it == r.surfaces.end() || !it->second.bits) return;
  Surface& s = it->second;
  s.shown.width = s.width;
  s.shown.height = s.height;
  s.shown.pixels.assign(s.bits, s.bits + size_t(s.width) * size_t(s.height));
  // Clears the unused top byte: a face pixel of 0xF0F0F0F0 becomes 0x00F0F0F0.
  for (uint32_t& p : s.shown.pixels) p &= 0xFFFFFF;  // BGRx in memory is 0x00RRGGBB as a DWORD
  s.painted = true;
}

void drop_surface(HWND h) {
  Surface gone;
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    auto it = r.surfaces.find(h);
    if (it == r.surfaces.end()) return;
    // The handles leave the map under the lock; GDI frees them after it is released.
    gone = std::move(it->second);
    r.surfaces.erase(it);
  }
  free_gdi(gone);
}

bool surface_pixels(HWND h, SurfacePixels& out) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.surfaces.find(h);
  if (it == r.surfaces.end() || !it->second.painted) return false;
  out = it->second.shown;
  return true;
}

void paint_surfaces(HWND root) {
  // The handles are copied out first because a window's WM_PAINT may call begin_surface, which
  // takes the same non-recursive lock.
  std::vector<HWND> windows;
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    for (const auto& [h, s] : r.surfaces) windows.push_back(h);
  }
  // Painting may change the last error, so the caller's value is put back at the end.
  DWORD error = GetLastError();
  DWORD self = GetCurrentThreadId();
  for (HWND h : windows) {
    if (!at_or_below(h, root) || !IsWindowVisible(h)) continue;
    if (GetWindowThreadProcessId(h, nullptr) == self)
      SendMessageW(h, WM_PAINT, 0, 0);
    else
      PostMessageW(h, WM_PAINT, 0, 0);
  }
  SetLastError(error);
}

}  // namespace winplat::user::controls
