#include "gdi/engine_objects.h"

#include <atomic>

#include "base/handle_map.h"

namespace winplat::gdi {
namespace {

// Surfaces, palettes and devices are families of their own, so a handle of one kind is never a valid
// handle of another.
struct Tables {
  HandleMap<std::shared_ptr<Surface>> surfaces{HandleFamily::kSurface};
  HandleMap<std::shared_ptr<Palette>> palettes{HandleFamily::kPalette};
  HandleMap<std::shared_ptr<Device>> devices{HandleFamily::kDevice};
};

Tables& tables() {
  static auto* t = new Tables;
  return *t;
}

template <class Map, class Ptr>
uintptr_t insert(Map& map, Ptr obj) {
  return map.insert(std::move(obj));
}

template <class Map>
auto find(Map& map, const void* h) {
  return map.find(reinterpret_cast<uintptr_t>(h));
}

template <class Map>
bool erase(Map& map, const void* h) {
  return map.take(reinterpret_cast<uintptr_t>(h)) != nullptr;
}

}  // namespace

HSURF add_surface(std::shared_ptr<Surface> s) {
  Surface* raw = s.get();
  auto h = reinterpret_cast<HSURF>(insert(tables().surfaces, std::move(s)));
  raw->so.hsurf = h;
  return h;
}
std::shared_ptr<Surface> find_surface(HSURF h) { return find(tables().surfaces, h); }
bool remove_surface(HSURF h) { return erase(tables().surfaces, h); }

std::shared_ptr<Surface> surface_of(const SURFOBJ* so) {
  if (!so) return nullptr;
  auto found = tables().surfaces.select([so](const std::shared_ptr<Surface>& s) { return &s->so == so; });
  return found.empty() ? nullptr : found.front();
}

std::vector<std::shared_ptr<Surface>> surfaces_of(HDEV hdev) {
  if (!hdev) return {};
  return tables().surfaces.select([hdev](const std::shared_ptr<Surface>& s) { return s->so.hdev == hdev; });
}

size_t surface_count() { return tables().surfaces.size(); }

HPALETTE add_palette(std::shared_ptr<Palette> p) {
  return reinterpret_cast<HPALETTE>(insert(tables().palettes, std::move(p)));
}
std::shared_ptr<Palette> find_palette(HPALETTE h) { return find(tables().palettes, h); }
bool remove_palette(HPALETTE h) { return erase(tables().palettes, h); }
size_t palette_count() { return tables().palettes.size(); }

HDEV add_device() { return reinterpret_cast<HDEV>(insert(tables().devices, std::make_shared<Device>())); }
std::shared_ptr<Device> find_device(HDEV h) { return find(tables().devices, h); }
void remove_device(HDEV h) { erase(tables().devices, h); }

ULONG next_uniq() {
  static std::atomic<ULONG> uniq{1};
  return uniq++;
}

}  // namespace winplat::gdi
