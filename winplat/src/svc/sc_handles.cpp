#include "svc/sc_handles.h"

#include "base/handle_map.h"

namespace winplat::svc {
namespace {

HandleMap<std::shared_ptr<ScObject>>& table() {
  static auto* t = new HandleMap<std::shared_ptr<ScObject>>(HandleFamily::kService);
  return *t;
}

uintptr_t value_of(SC_HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

SC_HANDLE insert_handle(std::shared_ptr<ScObject> object) {
  return reinterpret_cast<SC_HANDLE>(table().insert(std::move(object)));
}

std::shared_ptr<ScObject> find_handle(SC_HANDLE h) { return h ? table().find(value_of(h)) : nullptr; }
std::shared_ptr<ScObject> take_handle(SC_HANDLE h) { return h ? table().take(value_of(h)) : nullptr; }

std::shared_ptr<ScObject> manager_of(SC_HANDLE h) {
  auto o = find_handle(h);
  return o && o->manager ? o : nullptr;
}

std::shared_ptr<ScObject> service_of(SC_HANDLE h) {
  auto o = find_handle(h);
  return o && !o->manager ? o : nullptr;
}

}  // namespace winplat::svc
