// Icons and bitmaps loaded from a module's resources, and DestroyIcon.
// A bitmap resource is a packed DIB (BITMAPINFOHEADER, colour table, bits); an icon is reached through its
// RT_GROUP_ICON directory, which must name at least one image.
#include <windows.h>
#include <wingdi.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/api_edge.h"
#include "gdi/front_objects.h"

namespace {

using winplat::front::Kind;
using winplat::front::Object;

void* insert(std::shared_ptr<Object> obj) { return winplat::front::Insert(std::move(obj)); }

bool erase(const void* h, Kind kind) { return winplat::front::Erase(const_cast<void*>(h), kind); }

// The resource's bytes, or an empty span (last error set by the resource functions).
std::vector<uint8_t> resource_bytes(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  DWORD size = SizeofResource(module, found);
  const auto* p = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
  if (!p || size == 0) return {};
  return std::vector<uint8_t>(p, p + size);
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A packed DIB checked against its own header before anything is trusted.
std::shared_ptr<Object> bitmap_from_dib(const std::vector<uint8_t>& dib) {
  if (dib.size() < 40) return nullptr;
  uint32_t header = le32(&dib[0]);
  auto width = static_cast<int32_t>(le32(&dib[4]));
  auto height = static_cast<int32_t>(le32(&dib[8]));
  uint16_t bpp = le16(&dib[14]);
  uint32_t used = le32(&dib[32]);
  if (header < 40 || header > dib.size() || width <= 0 || height == 0 || height == INT32_MIN) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  uint64_t colours = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
  uint64_t row = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
  uint64_t bits_at = header + colours * 4;
  if (bits_at > dib.size() || row * rows > dib.size() - bits_at) return nullptr;
  auto bm = std::make_shared<winplat::front::Bitmap>();
  bm->width = width;
  bm->height = static_cast<LONG>(rows);
  bm->bpp = bpp;
  bm->row_bytes = static_cast<LONG>(row);
  bm->top_down = height < 0;
  bm->data.assign(dib.begin() + static_cast<std::ptrdiff_t>(bits_at),
                  dib.begin() + static_cast<std::ptrdiff_t>(bits_at + row * rows));
  if (colours) {
    std::vector<ULONG> table;
    for (uint64_t i = 0; i < colours; ++i) {
      const uint8_t* q = &dib[header + i * 4];
      table.push_back(RGB(q[2], q[1], q[0]));
    }
    bm->palette = winplat::engine::PaletteDesc::Indexed(std::move(table));
  } else {
    bm->palette = winplat::engine::PaletteDesc::Default(bm->format());
  }
  return winplat::front::MakeBitmap(std::move(bm));
}

HICON system_icon(LPCWSTR name) {
  auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  if (!IS_INTRESOURCE(name) || id < 32512 || id > 32518) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  static std::mutex lock;
  static std::map<WORD, HICON> icons;
  std::lock_guard guard(lock);
  auto& icon = icons[id];
  if (!icon) {
    auto obj = std::make_shared<Object>();
    obj->kind = Kind::kIcon;
    obj->shared = true;
    obj->width = obj->height = 32;
    icon = static_cast<HICON>(insert(std::move(obj)));
  }
  return icon;
}

}  // namespace

WINBASEAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return winplat::edge::call("LoadIconW", nullptr, [&]() -> HICON {
    if (!hInstance) return system_icon(lpIconName);
    std::vector<uint8_t> group = resource_bytes(hInstance, lpIconName, RT_GROUP_ICON);
    // GRPICONDIR: reserved 0, type 1 (icon), count, then 14-byte entries.
    if (group.size() < 6 || le16(&group[2]) != 1 || le16(&group[4]) == 0 ||
        group.size() < 6u + 14u * le16(&group[4])) {
      if (!group.empty()) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    auto obj = std::make_shared<Object>();
    obj->kind = Kind::kIcon;
    obj->width = group[6] ? group[6] : 256;
    obj->height = group[7] ? group[7] : 256;
    obj->icon_group = std::move(group);
    obj->icon_module = hInstance;
    return static_cast<HICON>(insert(std::move(obj)));
  });
}

WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon) {
  return winplat::edge::call("DestroyIcon", FALSE, [&]() -> BOOL {
  if (erase(hIcon, Kind::kIcon)) return TRUE;
  SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return FALSE;
  });
}

WINBASEAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  return winplat::edge::call("LoadBitmapW", nullptr, [&]() -> HBITMAP {
    if (!hInstance) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);  // no OEM bitmaps on this machine
      return nullptr;
    }
    std::vector<uint8_t> dib = resource_bytes(hInstance, lpBitmapName, RT_BITMAP);
    if (dib.empty()) return nullptr;
    auto obj = bitmap_from_dib(dib);
    if (!obj) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return nullptr;
    }
    return static_cast<HBITMAP>(insert(std::move(obj)));
  });
}

