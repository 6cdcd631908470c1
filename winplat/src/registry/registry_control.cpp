#include <winplat/registry_control.h>

#include "base/api_edge.h"
#include "registry/key_handles.h"
#include "registry/session.h"

namespace winplat {

size_t RegistryOpenKeyCount() { return registry::handle_total(); }

void RegistryDropVolatileKeys() {
  edge::status("RegistryDropVolatileKeys", []() -> LSTATUS {
    registry::Session s(registry::Mode::kWrite);
    for (registry::KeyId id : s.store().volatile_keys()) s.store().remove_tree(id, false);
    s.commit();
    return ERROR_SUCCESS;
  });
}

}  // namespace winplat
