#include "registry/session.h"

#include <winplat/control.h>

#include <memory>
#include <new>
#include <set>

#include "base/machine.h"
#include "registry/hives.h"
#include "registry/key_handles.h"

namespace winplat::registry {
namespace {

struct State {
  std::unique_ptr<Store> store;
  std::set<std::string> user_hives;  // accounts whose HKU\<SID> this connection has made sure of
  int batch_depth = 0;               // ReadBatch scopes open (under the registry lock)
  bool batch_reading = false;        // the batch's read transaction is open
};

State& state() {
  static auto* s = new State;
  return *s;
}

void end_batch_read() {
  State& s = state();
  if (s.batch_reading && s.store) s.store->rollback();
  s.batch_reading = false;
}

void drop_machine_state() {
  std::lock_guard guard(registry_lock());
  end_batch_read();
  state().store.reset();
  state().user_hives.clear();
  clear_handles();
}

Store& open_store() {
  State& s = state();
  if (s.store) return *s.store;
  static std::once_flag hooked;
  std::call_once(hooked, [] { OnMachineSwitch(&drop_machine_state); });
  auto store = std::make_unique<Store>(machine::root() / "registry.db");
  store->begin(true);
  try {
    ensure_skeleton(*store);
    store->commit();
  } catch (...) {
    store->rollback();
    throw;
  }
  s.store = std::move(store);
  return *s.store;
}

void ensure_current_user_hive(Store& store) {
  std::string sid = machine::user_sid(machine::effective_identity().user);
  if (state().user_hives.count(sid)) return;
  store.begin(true);
  try {
    ensure_user_hive(store, sid);
    store.commit();
  } catch (...) {
    store.rollback();
    throw;
  }
  state().user_hives.insert(sid);
}

}  // namespace

std::recursive_mutex& registry_lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

Session::Session(Mode mode, HKEY base) : lock_(registry_lock()) {
  store_ = &open_store();
  State& s = state();
  if (s.batch_depth > 0 && mode == Mode::kRead && base != HKEY_CURRENT_USER) {
    if (!s.batch_reading) store_->begin(false);
    s.batch_reading = true;
    return;  // the batch ends the transaction
  }
  end_batch_read();
  if (base == HKEY_CURRENT_USER) ensure_current_user_hive(*store_);
  store_->begin(mode == Mode::kWrite);
  open_ = true;
}

Session::~Session() {
  if (open_) store_->rollback();
}

void Session::commit() {
  if (!open_) return;
  store_->commit();
  open_ = false;
}

ReadBatch::ReadBatch() : lock_(registry_lock()) { ++state().batch_depth; }

std::optional<Store::Generation> ReadBatch::generation() {
  try {
    Session s(Mode::kRead);
    return s.store().generation();
  } catch (...) {
    return std::nullopt;
  }
}

ReadBatch::~ReadBatch() {
  if (--state().batch_depth == 0) end_batch_read();
}

}  // namespace winplat::registry
