#include "gdi/engine_objects.h"

#include <atomic>
#include <map>
#include <mutex>

namespace winplat::gdi {
namespace {

struct Tables {
  std::mutex lock;
  uintptr_t next = 0x00A10000;
  std::map<uintptr_t, std::shared_ptr<Surface>> surfaces;
  std::map<uintptr_t, std::shared_ptr<Palette>> palettes;
  std::map<uintptr_t, std::shared_ptr<Device>> devices;
};

Tables& tables() {
  static auto* t = new Tables;
  return *t;
}

template <class Map>
uintptr_t insert(Map& map, typename Map::mapped_type obj) {
  auto& t = tables();
  std::lock_guard g(t.lock);
  uintptr_t key = t.next;
  t.next += 4;
  map.emplace(key, std::move(obj));
  return key;
}

template <class Map>
typename Map::mapped_type find(Map& map, const void* h) {
  auto& t = tables();
  std::lock_guard g(t.lock);
  auto it = map.find(reinterpret_cast<uintptr_t>(h));
  return it == map.end() ? nullptr : it->second;
}

template <class Map>
bool erase(Map& map, const void* h) {
  auto& t = tables();
  std::lock_guard g(t.lock);
  return map.erase(reinterpret_cast<uintptr_t>(h)) != 0;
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
  auto& t = tables();
  std::lock_guard g(t.lock);
  for (auto& [key, s] : t.surfaces)
    if (&s->so == so) return s;
  return nullptr;
}

std::vector<std::shared_ptr<Surface>> surfaces_of(HDEV hdev) {
  std::vector<std::shared_ptr<Surface>> out;
  auto& t = tables();
  std::lock_guard g(t.lock);
  for (auto& [key, s] : t.surfaces)
    if (hdev && s->so.hdev == hdev) out.push_back(s);
  return out;
}

size_t surface_count() {
  auto& t = tables();
  std::lock_guard g(t.lock);
  return t.surfaces.size();
}

HPALETTE add_palette(std::shared_ptr<Palette> p) {
  return reinterpret_cast<HPALETTE>(insert(tables().palettes, std::move(p)));
}
std::shared_ptr<Palette> find_palette(HPALETTE h) { return find(tables().palettes, h); }
bool remove_palette(HPALETTE h) { return erase(tables().palettes, h); }
size_t palette_count() {
  auto& t = tables();
  std::lock_guard g(t.lock);
  return t.palettes.size();
}

HDEV add_device() { return reinterpret_cast<HDEV>(insert(tables().devices, std::make_shared<Device>())); }
std::shared_ptr<Device> find_device(HDEV h) { return find(tables().devices, h); }
void remove_device(HDEV h) { erase(tables().devices, h); }

ULONG next_uniq() {
  static std::atomic<ULONG> uniq{1};
  return uniq++;
}

}  // namespace winplat::gdi
