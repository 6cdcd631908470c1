#include "modules/module_table.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "base/paths.h"
#include "base/utf16.h"
#include "modules/image_scan.h"
#include "modules/modules_state.h"
#include "modules/virtual_registry.h"
#include "resources/resource_blob.h"

namespace fs = std::filesystem;

namespace winplat::modules {
namespace {

constexpr std::u16string_view kSystem32 = u"C:\\Windows\\System32\\";

struct Table {
  std::map<uintptr_t, std::unique_ptr<Module>> modules;
  uint64_t next_order = 1;
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// A record for an image the dynamic linker mapped without us.
Module* adopt_image(const MappedImage& img) {
  auto m = std::make_unique<Module>();
  m->kind = img.is_program ? Kind::kProgram : Kind::kImage;
  m->handle = img.base;
  m->host = img.host;
  m->pinned = true;
  m->dl = img.is_program ? ::dlopen(nullptr, RTLD_NOW) : ::dlopen(img.host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  m->path = img.is_program ? program_path() : windows_path_of(img.host);
  if (void* entry = own_symbol(m->dl, m->handle, "DllMain"); entry && !img.is_program)
    m->entry = reinterpret_cast<DllEntry>(entry);
  return add_module(std::move(m));
}

Module* virtual_record(const VirtualModule& v) {
  uintptr_t h = reinterpret_cast<uintptr_t>(&v);
  auto& t = table();
  if (auto it = t.modules.find(h); it != t.modules.end()) return it->second.get();
  auto m = std::make_unique<Module>();
  m->kind = Kind::kVirtual;
  m->handle = h;
  m->path = std::u16string(kSystem32) + v.name;
  m->pinned = true;
  m->virt = &v;
  return add_module(std::move(m));
}

}  // namespace

std::recursive_mutex& loader_lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

std::u16string_view Module::base_name() const {
  std::u16string_view p = path;
  size_t slash = p.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? p : p.substr(slash + 1);
}

std::u16string windows_path_of(const fs::path& host) {
  if (auto win = paths::to_windows(host)) return *win;
  return std::u16string(kSystem32) + from_utf8(host.filename().string());
}

std::u16string program_path() {
  if (auto forced = state().program_path) return *forced;
  if (const char* env = std::getenv("ORBELL_PROGRAM_PATH"); env && *env) return from_utf8(env);
  auto images = mapped_images();
  return images.empty() ? std::u16string(kSystem32) + u"program.exe" : windows_path_of(images.front().host);
}

Module* add_module(std::unique_ptr<Module> m) {
  auto& t = table();
  m->order = t.next_order++;
  Module* raw = m.get();
  t.modules[m->handle] = std::move(m);
  return raw;
}

void remove_module(uintptr_t handle) { table().modules.erase(handle); }

std::vector<Module*> modules_in_order() {
  std::vector<Module*> out;
  for (auto& [h, m] : table().modules) out.push_back(m.get());
  std::sort(out.begin(), out.end(), [](const Module* a, const Module* b) { return a->order < b->order; });
  return out;
}

std::vector<Module*> discover_images() {
  std::vector<Module*> added;
  for (const auto& img : mapped_images())
    if (!table().modules.count(img.base)) added.push_back(adopt_image(img));
  return added;
}

Module* program_module() {
  auto images = mapped_images();
  if (images.empty()) return nullptr;
  Module* m = find_module(reinterpret_cast<HMODULE>(images.front().base));
  if (m) m->path = program_path();
  return m;
}

Module* find_module(HMODULE h) {
  uintptr_t key = reinterpret_cast<uintptr_t>(h);
  auto& t = table();
  if (auto it = t.modules.find(key); it != t.modules.end()) {
    if (it->second->kind == Kind::kVirtual && virtual_hidden(*it->second->virt)) return nullptr;
    return it->second.get();
  }
  for (const auto& img : mapped_images())
    if (img.base == key) return adopt_image(img);
  return nullptr;
}

Module* find_recorded(HMODULE h) {
  auto& t = table();
  auto it = t.modules.find(reinterpret_cast<uintptr_t>(h));
  return it == t.modules.end() ? nullptr : it->second.get();
}

Module* find_loaded_by_name(std::u16string_view base_name) {
  if (const VirtualModule* v = find_virtual(base_name)) return virtual_hidden(*v) ? nullptr : virtual_record(*v);
  discover_images();
  for (Module* m : modules_in_order()) {
    if (m->kind == Kind::kData || m->kind == Kind::kVirtual) continue;
    if (m->kind == Kind::kProgram) m->path = program_path();
    if (equal_nocase(m->base_name(), base_name)) return m;
  }
  return nullptr;
}

Module* find_loaded_by_path(std::u16string_view windows_path) {
  discover_images();
  for (Module* m : modules_in_order()) {
    if (m->kind == Kind::kData || m->kind == Kind::kVirtual) continue;
    if (m->kind == Kind::kProgram) m->path = program_path();
    if (equal_nocase(m->path, windows_path)) return m;
  }
  return nullptr;
}

Module* find_loaded_by_host(const fs::path& host) {
  for (Module* m : modules_in_order())
    if ((m->kind == Kind::kImage || m->kind == Kind::kProgram) && same_file(m->host, host)) return m;
  return nullptr;
}

Module* virtual_module_record(const VirtualModule& v) { return virtual_record(v); }

void* symbol_scope(Module& m) { return m.dl; }

std::span<const uint8_t> module_resources(Module& m) {
  if (m.resources_known) return m.resources;
  m.resources_known = true;
  std::span<const uint8_t> raw;
  if (m.kind == Kind::kData) {
    raw = std::span<const uint8_t>(m.data.get(), m.data_size);
  } else if (m.kind != Kind::kVirtual) {
    using Accessor = const void* (*)(size_t*);
    if (auto fn = reinterpret_cast<Accessor>(own_symbol(m.dl, m.handle, rsrc::kAccessorSymbol))) {
      size_t size = 0;
      const void* p = fn(&size);
      raw = std::span<const uint8_t>(static_cast<const uint8_t*>(p), p ? size : 0);
    }
  }
  if (auto view = rsrc::BlobView::parse(raw)) m.resources = view->bytes();
  return m.resources;
}

}  // namespace winplat::modules
