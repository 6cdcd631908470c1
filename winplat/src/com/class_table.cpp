// The registered classes, and CoCreateInstance over them.
#include "base/api_edge.h"
#include "com/class_table.h"

#include <mutex>
#include <vector>

namespace winplat::com {
namespace {

struct Entry {
  CLSID clsid;
  CreateFunction create;
};

struct Table {
  std::mutex lock;
  std::vector<Entry> classes;
};

Table& table() {
  static auto* t = new Table;  // filled from static initialisers of other files
  return *t;
}

}  // namespace

bool register_class(REFCLSID clsid, CreateFunction create) {
  Table& t = table();
  std::lock_guard g(t.lock);
  t.classes.push_back(Entry{clsid, create});
  return true;
}

CreateFunction find_class(REFCLSID clsid) {
  Table& t = table();
  std::lock_guard g(t.lock);
  for (const auto& e : t.classes)
    if (e.clsid == clsid) return e.create;
  return nullptr;
}

}  // namespace winplat::com

WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid,
                                           LPVOID* ppv) {
  return winplat::edge::hresult("CoCreateInstance", [&]() -> HRESULT {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!winplat::com::com_usable()) return CO_E_NOTINITIALIZED;
  // Every class here is an in-process server.
  auto create = winplat::com::find_class(rclsid);
  if (!create || !(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  return create(riid, ppv);
  });
}
