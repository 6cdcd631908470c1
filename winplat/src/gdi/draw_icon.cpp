// DrawIconEx. The icon's image nearest the size asked for is read again from the module its group came
// from and blended into the context by its alpha (or its mask), stretched to the size asked for.
#include <windows.h>
#include <wingdi.h>

#include <cstdint>
#include <cstring>

#include "base/api_edge.h"
#include "gdi/front_objects.h"
#include "user/picture/image_pixels.h"

namespace {

using winplat::picture::Image;

// The image as premultiplied BGRA: by its alpha (DI_NORMAL), opaque (DI_IMAGE), or its mask in black on
// white (DI_MASK).
uint32_t source_pixel(const Image& image, size_t i, UINT flags) {
  uint32_t alpha = image.alpha[i], rgb = image.pixels[i] & 0xFFFFFF;
  if ((flags & DI_NORMAL) == DI_MASK) return alpha >= 128 ? 0xFF000000u : 0xFFFFFFFFu;
  if ((flags & DI_NORMAL) == DI_IMAGE) return 0xFF000000u | rgb;
  uint32_t r = (rgb >> 16) * alpha / 255, g = ((rgb >> 8) & 0xFF) * alpha / 255, b = (rgb & 0xFF) * alpha / 255;
  return alpha << 24 | r << 16 | g << 8 | b;
}

bool blend_image(HDC hdc, int x, int y, int cx, int cy, const Image& image, UINT flags) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), image.width, -image.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC source = bitmap ? CreateCompatibleDC(hdc) : nullptr;
  HGDIOBJ old = source ? SelectObject(source, bitmap) : nullptr;
  bool done = false;
  if (old) {
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i) out[i] = source_pixel(image, i, flags);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    done = AlphaBlend(hdc, x, y, cx, cy, source, 0, 0, image.width, image.height, blend) != FALSE;
    SelectObject(source, old);
  }
  if (source) DeleteDC(source);
  if (bitmap) DeleteObject(bitmap);
  return done;
}

// An icon without images of its own (the system's) draws nothing and is no failure.
BOOL draw(HDC hdc, int x, int y, HICON icon, int cx, int cy, HBRUSH background, UINT flags) {
  int default_cx = GetSystemMetrics(SM_CXICON), default_cy = GetSystemMetrics(SM_CYICON);
  DWORD error = GetLastError();
  auto image = winplat::picture::icon_pixels(icon, cx ? cx : default_cx);
  SetLastError(error);
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->pixels.size() != size_t(image->width) * size_t(image->height) ||
      image->alpha.size() != image->pixels.size())
    return TRUE;
  bool by_system = flags & DI_DEFAULTSIZE;
  if (!cx) cx = by_system ? default_cx : image->width;
  if (!cy) cy = by_system ? default_cy : image->height;
  if (background) {  // drawn over the brush, as if through a bitmap filled with it first
    HGDIOBJ old = SelectObject(hdc, background);
    bool filled = old && PatBlt(hdc, x, y, cx, cy, PATCOPY);
    if (old) SelectObject(hdc, old);
    if (!filled) return FALSE;
  }
  bool done = blend_image(hdc, x, y, cx, cy, *image, flags);
  if (done) SetLastError(error);
  return done ? TRUE : FALSE;
}

}  // namespace

WINBASEAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT,
                                  HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  return winplat::edge::call("DrawIconEx", FALSE, [&]() -> BOOL {
    if (!winplat::front::FindKind(hIcon, winplat::front::Kind::kIcon)) {
      SetLastError(ERROR_INVALID_CURSOR_HANDLE);
      return FALSE;
    }
    DWORD type = hdc ? GetObjectType(hdc) : 0;
    if (type != OBJ_DC && type != OBJ_MEMDC) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (cxWidth < 0 || cyWidth < 0 || (diFlags & DI_NORMAL) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return draw(hdc, xLeft, yTop, hIcon, cxWidth, cyWidth, hbrFlickerFreeDraw, diFlags);
  });
}
