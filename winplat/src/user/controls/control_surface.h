// What an owner-drawn button or static, or a picture static, draws on: a 32-bpp top-down surface of its
// client size with a memory DC over it. The control paints it on its own thread when it is shown or
// invalidated (WM_PAINT, sent by paint_surfaces); each finished paint is copied for pictures of the
// window, which any thread may take.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace winplat::user::controls {

struct SurfacePixels {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
};

// `h` paints through a surface from now on (its WM_PAINT is sent by paint_surfaces).
void keep_surface(HWND h);
// The surface made, or made again, at the client size and filled with the dialog face colour; the DC
// to draw on, nullptr when the window keeps none or GDI refuses. Owner thread only.
HDC begin_surface(HWND h);
// As begin_surface, but what the surface holds stays (a partial redraw) unless it had to be made again.
HDC resume_surface(HWND h);
// The painted pixels become what pictures of the window show. Owner thread only.
void publish_surface(HWND h);
// Forgets the surface and frees its DC and bitmap. Owner thread only.
void drop_surface(HWND h);
// The last published pixels; false when the window keeps no surface or has not painted yet.
bool surface_pixels(HWND h, SurfacePixels& out);
// Paints every window at or below `root` that keeps a surface and is visible now: sent on its own
// thread, posted to another's.
void paint_surfaces(HWND root);

}  // namespace winplat::user::controls
