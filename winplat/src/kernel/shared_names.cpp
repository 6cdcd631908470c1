// The machine's directory of named objects: records found by key, created, referenced by processes and
// freed with the last reference.
#include <algorithm>
#include <cstring>
#include <span>
#include <system_error>

#include "kernel/object_security.h"
#include "kernel/process_table.h"
#include "kernel/shared_object.h"
#include "kernel/shared_objects.h"
#include "kernel/thread_state.h"

namespace winplat::kernel::shared {
namespace {

void free_record(ObjectRecord& r) {
  uint32_t generation = r.generation;
  std::memset(static_cast<void*>(&r), 0, sizeof(r));
  r.generation = generation + 1;
}

bool key_matches(const ObjectRecord& r, const std::u16string& key) {
  return r.kind != Kind::kFree && r.key_length == key.size() &&
         std::memcmp(r.key, key.data(), key.size() * sizeof(char16_t)) == 0;
}

// The live record under key (records whose every holder died are freed on the way).
ObjectRecord* find_record(Region& region, const std::u16string& key) {
  for (auto& r : region.objects)
    if (key_matches(r, key)) return prune_dead_references(r) ? &r : nullptr;
  return nullptr;
}

ObjectRecord* free_slot(Region& region) {
  for (auto& r : region.objects)
    if (r.kind == Kind::kFree) return &r;
  for (auto& r : region.objects)
    if (!prune_dead_references(r)) return &r;
  return nullptr;
}

void initialise(ObjectRecord& r, const std::u16string& key, const Initial& initial, DWORD tid) {
  r.generation += 1;
  r.kind = initial.kind;
  r.key_length = static_cast<uint32_t>(key.size());
  std::memcpy(r.key, key.data(), key.size() * sizeof(char16_t));
  r.manual_reset = initial.manual_reset;
  r.signalled = initial.signalled;
  r.count = initial.count;
  r.maximum = initial.maximum;
  r.descriptor_length = static_cast<uint32_t>(initial.descriptor.size());
  std::memcpy(r.descriptor, initial.descriptor.data(), initial.descriptor.size());
  if (initial.kind == Kind::kMutex && initial.owned) {
    r.owner = processes::self_key();
    r.owner_tid = tid;
    r.recursion = 1;
  }
}

Factory factory_of(Kind kind) {
  switch (kind) {
    case Kind::kEvent:
      return &make_event;
    case Kind::kMutex:
      return &make_mutex;
    case Kind::kSemaphore:
      return &make_semaphore;
    case Kind::kFree:
      break;
  }
  return nullptr;
}

struct Opened {
  std::shared_ptr<SharedObject> object;
  DWORD error = ERROR_SUCCESS;  // ERROR_ALREADY_EXISTS for an existing object
  bool created = false;
  ACCESS_MASK access = 0;  // of the new handle
};

// This process's object for the record in `slot`: the one it has, or a new one holding a reference.
std::shared_ptr<SharedObject> local_object(const std::shared_ptr<RegionMap>& map, uint32_t slot, Kind kind) {
  ObjectRecord& r = map->region().objects[slot];
  auto& entry = map->named[slot];
  if (entry.generation == r.generation)
    if (auto existing = entry.object.lock()) return std::static_pointer_cast<SharedObject>(existing);
  auto object = factory_of(kind)(map, slot, r.generation);
  add_reference(r, processes::self_key());
  entry = {r.generation, object};
  map->watched.push_back(object);
  start_watcher();
  return object;
}

// Finds (and with `initial`, creates) the record under the locks, and the local object for it.
Opened find_or_create(const std::u16string& key, Kind kind, ACCESS_MASK access, const Initial* initial, DWORD tid) {
  const auto caller = object_security::caller_sids();
  auto map = region_map();
  std::lock_guard locals(map->locals_lock);
  RegionLock lock(map->region());
  Region& region = map->region();
  Opened result;
  ObjectRecord* r = find_record(region, key);
  if (r && r->kind != kind) return {nullptr, ERROR_INVALID_HANDLE};
  if (r) {
    std::span<const BYTE> descriptor(r->descriptor, std::min(r->descriptor_length, kMaxDescriptor));
    if (DWORD err = object_security::check_open(descriptor, kind, access, caller, result.access)) return {nullptr, err};
    result.error = initial ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  } else {
    if (!initial) return {nullptr, ERROR_FILE_NOT_FOUND};
    r = free_slot(region);
    if (!r) return {nullptr, ERROR_NO_SYSTEM_RESOURCES};
    initialise(*r, key, *initial, tid);
    result.created = true;
    result.access = object_security::creator_access(kind, access);
  }
  result.object = local_object(map, static_cast<uint32_t>(r - region.objects), kind);
  return result;
}

// Create* report ERROR_SUCCESS or ERROR_ALREADY_EXISTS; Open* leave the last error alone on success.
HANDLE finish(const Opened& opened, bool creating) {
  if (!opened.object) {
    SetLastError(opened.error);
    return nullptr;
  }
  HANDLE h = handle_insert(opened.object, opened.access);
  if (creating) SetLastError(opened.error);
  return h;
}

}  // namespace

void add_reference(ObjectRecord& record, const ProcessKey& process) {
  ObjectRef* empty = nullptr;
  for (auto& ref : record.refs) {
    if (ref.count && ref.process == process) {
      ++ref.count;
      return;
    }
    if (!ref.count && !empty) empty = &ref;
  }
  if (!empty) {
    prune_dead_references(record);
    for (auto& ref : record.refs)
      if (!ref.count && !empty) empty = &ref;
  }
  if (!empty) throw std::system_error(ENOSPC, std::generic_category(), "object held by too many processes");
  empty->process = process;
  empty->count = 1;
}

bool drop_reference(ObjectRecord& record, const ProcessKey& process) {
  bool held = false;
  for (auto& ref : record.refs) {
    if (ref.count && ref.process == process) --ref.count;
    held = held || ref.count;
  }
  if (!held) free_record(record);
  return held;
}

bool prune_dead_references(ObjectRecord& record) {
  bool held = false;
  for (auto& ref : record.refs) {
    if (ref.count && !processes::alive(ref.process)) ref.count = 0;
    held = held || ref.count;
  }
  if (!held) free_record(record);
  return held;
}

SharedObject::SharedObject(std::shared_ptr<RegionMap> map, uint32_t slot, uint32_t generation)
    : map_(std::move(map)), slot_(slot), generation_(generation) {}

SharedObject::~SharedObject() {
  try {
    RegionLock lock(map_->region());
    ObjectRecord& r = record();
    if (r.generation == generation_ && r.kind != Kind::kFree) drop_reference(r, processes::self_key());
  } catch (...) {
    // The region lock failed: the reference is dropped when this process ends.
  }
}

HANDLE create(const std::u16string& key, const Initial& initial) {
  DWORD tid = current_thread_id();
  Opened opened;
  try {
    opened = find_or_create(key, initial.kind, initial.access, &initial, tid);
  } catch (const std::system_error&) {
    opened = {nullptr, ERROR_NO_SYSTEM_RESOURCES};
  }
  if (opened.created && initial.kind == Kind::kMutex && initial.owned) note_initial_owner(opened.object, tid);
  return finish(opened, true);
}

HANDLE open(const std::u16string& key, Kind kind, ACCESS_MASK access) {
  Opened opened;
  try {
    opened = find_or_create(key, kind, access, nullptr, 0);
  } catch (const std::system_error&) {
    opened = {nullptr, ERROR_NO_SYSTEM_RESOURCES};
  }
  return finish(opened, false);
}

size_t live_count() {
  auto map = region_map_if_mapped();
  if (!map) return 0;
  std::lock_guard guard(map->locals_lock);
  size_t live = 0;
  for (const auto& [slot, entry] : map->named) live += !entry.object.expired();
  return live;
}

}  // namespace winplat::kernel::shared
