#include "modules/loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <set>

#include "base/paths.h"
#include "modules/dll_notify.h"
#include "modules/elf_file.h"
#include "modules/image_scan.h"
#include "resources/resource_blob.h"

namespace winplat::modules {
namespace {

// Windows keeps a loaded image's file open for reading with read sharing only: no writer, no delete.
constexpr DWORD kImageAccess = FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kImageShare = FILE_SHARE_READ;

std::set<uintptr_t> mapped_bases() {
  std::set<uintptr_t> out;
  for (const auto& img : mapped_images()) out.insert(img.base);
  return out;
}

DWORD dlopen_error() {
  const char* why = ::dlerror();
  // A library it needs is missing: Windows reports the module as not found.
  if (why && std::strstr(why, "cannot open shared object file")) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

DllEntry entry_of(void* dl, uintptr_t base) { return reinterpret_cast<DllEntry>(own_symbol(dl, base, "DllMain")); }

// Records the libraries that this load mapped besides the module itself.
void record_dependencies(Module& parent, const std::set<uintptr_t>& before) {
  for (const auto& img : mapped_images()) {
    if (before.count(img.base) || img.base == parent.handle || img.is_program) continue;
    auto dep = std::make_unique<Module>();
    dep->handle = img.base;
    dep->host = img.host;
    dep->path = windows_path_of(img.host);
    dep->owners = 1;
    void* probe = ::dlopen(img.host.c_str(), RTLD_NOW | RTLD_NOLOAD);
    dep->entry = entry_of(probe, img.base);
    if (probe) ::dlclose(probe);
    if (paths::to_windows(img.host)) files::share_open(img.host, kImageAccess, kImageShare, dep->hold);
    parent.deps.push_back(img.base);
    add_module(std::move(dep));
  }
}

// The modules a release of `m` takes away: m, then the libraries only it kept.
void collect_unload(Module& m, std::vector<Module*>& out) {
  out.push_back(&m);
  for (uintptr_t d : m.deps) {
    Module* dep = find_module(reinterpret_cast<HMODULE>(d));
    if (!dep || dep->pinned || --dep->owners > 0 || dep->refs > 0) continue;
    collect_unload(*dep, out);
  }
}

void unload(Module& m) {
  std::vector<Module*> gone;
  collect_unload(m, gone);
  for (Module* g : gone) detach(*g);
  for (Module* g : gone)
    if (g->dl) ::dlclose(g->dl);
  for (Module* g : gone) remove_module(g->handle);
}

// Attaches the libraries of this load, the ones needed first; on a refusal detaches what attached.
bool attach_load(Module& m, bool run_entry) {
  std::vector<Module*> order;
  for (auto it = m.deps.rbegin(); it != m.deps.rend(); ++it)
    if (Module* d = find_module(reinterpret_cast<HMODULE>(*it))) order.push_back(d);
  if (run_entry) order.push_back(&m);
  std::vector<Module*> done;
  for (Module* x : order) {
    if (x->attached) continue;
    if (!attach(*x, false)) {
      for (auto it = done.rbegin(); it != done.rend(); ++it) detach(**it);
      return false;
    }
    done.push_back(x);
  }
  return true;
}

}  // namespace

DWORD load_image(const Found& found, DWORD flags, Module*& out) {
  switch (check_loadable(found.host)) {
    case ElfCheck::kLoadable: break;
    case ElfCheck::kNotImage: return ERROR_BAD_EXE_FORMAT;
    case ElfCheck::kUnreadable: return ERROR_ACCESS_DENIED;
  }
  std::unique_ptr<files::OpenShare> hold;
  if (DWORD err = files::share_open(found.host, kImageAccess, kImageShare, hold); err != ERROR_SUCCESS) return err;
  auto before = mapped_bases();
  void* dl = ::dlopen(found.host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) return dlopen_error();
  link_map* lm = nullptr;
  auto base = ::dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm ? image_base_of(lm->l_ld) : std::nullopt;
  if (!base) {
    ::dlclose(dl);
    return ERROR_BAD_EXE_FORMAT;
  }
  if (Module* same = find_recorded(reinterpret_cast<HMODULE>(*base))) {  // the same file by another name
    ::dlclose(dl);
    add_reference(*same);
    out = same;
    return ERROR_SUCCESS;
  }
  auto m = std::make_unique<Module>();
  m->handle = *base;
  m->host = found.host;
  m->path = found.path;
  m->dl = dl;
  m->refs = 1;
  m->hold = std::move(hold);
  m->entry = entry_of(dl, *base);
  Module* rec = add_module(std::move(m));
  record_dependencies(*rec, before);
  if (!attach_load(*rec, !(flags & DONT_RESOLVE_DLL_REFERENCES))) {
    rec->refs = 0;
    rec->attached = false;
    unload(*rec);
    return ERROR_DLL_INIT_FAILED;
  }
  out = rec;
  return ERROR_SUCCESS;
}

DWORD load_data(const Found& found, DWORD flags, Module*& out) {
  std::vector<uint8_t> bytes;
  switch (read_section(found.host, rsrc::kSectionName, bytes)) {
    case SectionRead::kFound:
    case SectionRead::kNoSection: break;
    case SectionRead::kNotElf: return ERROR_BAD_EXE_FORMAT;
    case SectionRead::kUnreadable: return ERROR_ACCESS_DENIED;
  }
  auto m = std::make_unique<Module>();
  m->kind = Kind::kData;
  m->data_size = bytes.size();
  m->data = std::make_unique<uint8_t[]>(bytes.size() + 1);  // never empty: its address is the handle
  if (!bytes.empty()) std::memcpy(m->data.get(), bytes.data(), bytes.size());
  // Windows tags such handles in the low bits: 2 for an image-resource mapping, 1 for a data file.
  m->handle = reinterpret_cast<uintptr_t>(m->data.get()) | ((flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? 2 : 1);
  m->host = found.host;
  m->path = found.path;
  m->refs = 1;
  out = add_module(std::move(m));
  return ERROR_SUCCESS;
}

void add_reference(Module& m) {
  if (m.kind == Kind::kImage && !m.pinned && !m.dl) m.dl = ::dlopen(m.host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ++m.refs;
}

void release(Module& m) {
  if (m.kind == Kind::kData) {
    remove_module(m.handle);
    return;
  }
  if (m.refs > 0) --m.refs;
  if (m.pinned || m.kind != Kind::kImage || m.refs > 0) return;
  if (m.owners > 0) {  // still needed by the library that brought it in
    if (m.dl) ::dlclose(m.dl);
    m.dl = nullptr;
    return;
  }
  unload(m);
}

}  // namespace winplat::modules
