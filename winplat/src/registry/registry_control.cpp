#include <winplat/registry_control.h>

#include "registry/key_handles.h"
#include "registry/session.h"

namespace winplat {

size_t RegistryOpenKeyCount() { return registry::handle_total(); }

void RegistryDropVolatileKeys() {
  registry::guarded("RegistryDropVolatileKeys", []() -> LSTATUS {
    registry::Session s(registry::Mode::kWrite);
    for (registry::KeyId id : s.store().volatile_keys()) s.store().remove_tree(id, false);
    s.commit();
    return ERROR_SUCCESS;
  });
}

}  // namespace winplat
