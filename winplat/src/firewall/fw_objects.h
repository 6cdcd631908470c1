// The firewall's COM objects. Each returns a new object with one reference, or nullptr when memory
// runs out.
#pragma once
#include <netfw.h>

#include "firewall/open_ports_store.h"

namespace winplat::firewall {

INetFwPolicy* new_policy();
INetFwProfile* new_profile(Profile profile);
INetFwOpenPorts* new_open_ports(Profile profile);
// A stand-alone open port (CLSID_NetFwOpenPort), or a copy of a stored entry.
INetFwOpenPort* new_open_port();
INetFwOpenPort* new_open_port(const OpenPortEntry& entry);

// Hands a new object to an out-parameter: E_POINTER for a NULL one, E_OUTOFMEMORY for no object.
template <class I>
HRESULT give(I* object, I** out) {
  if (!out) {
    if (object) object->Release();
    return E_POINTER;
  }
  *out = object;
  return object ? S_OK : E_OUTOFMEMORY;
}

}  // namespace winplat::firewall
