// INetFwOpenPorts: the globally open ports of a profile, read from and written to the machine's state
// on every call, so every process sees the same list.
#include <new>

#include "base/api_edge.h"
#include "com/dispatch_object.h"
#include "firewall/fw_objects.h"

namespace winplat::firewall {
namespace {

// The stored form of a port object given to Add, read through its interface.
HRESULT entry_of(INetFwOpenPort* port, OpenPortEntry& e) {
  BSTR name = nullptr, remote = nullptr;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  NET_FW_SCOPE scope = NET_FW_SCOPE_ALL;
  HRESULT hr = port->get_Port(&e.port);
  if (SUCCEEDED(hr)) hr = port->get_Protocol(&e.protocol);
  if (SUCCEEDED(hr)) hr = port->get_Name(&name);
  if (SUCCEEDED(hr)) hr = port->get_Scope(&scope);
  if (SUCCEEDED(hr)) hr = port->get_RemoteAddresses(&remote);
  if (SUCCEEDED(hr)) hr = port->get_Enabled(&enabled);
  if (SUCCEEDED(hr)) {
    e.name = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    e.scope = scope == NET_FW_SCOPE_ALL            ? std::u16string(u"*")
              : scope == NET_FW_SCOPE_LOCAL_SUBNET ? std::u16string(u"LocalSubNet")
                                                   : std::u16string(remote ? remote : u"");
    e.enabled = enabled != VARIANT_FALSE;
  }
  SysFreeString(name);
  SysFreeString(remote);
  return hr;
}

bool valid(const OpenPortEntry& e) {
  return e.port >= 1 && e.port <= 65535 &&
         (e.protocol == NET_FW_IP_PROTOCOL_TCP || e.protocol == NET_FW_IP_PROTOCOL_UDP);
}

class OpenPorts final : public com::DispatchObject<INetFwOpenPorts, IID_INetFwOpenPorts> {
 public:
  explicit OpenPorts(Profile profile) : profile_(profile) {}

  STDMETHODIMP get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    return guarded([&] {
      *count = static_cast<LONG>(list_open_ports(profile_).size());
      return S_OK;
    });
  }
  STDMETHODIMP Add(INetFwOpenPort* port) override {
    if (!port) return E_POINTER;
    return guarded([&] {
      if (HRESULT hr = require_admin(); FAILED(hr)) return hr;
      OpenPortEntry e;
      if (HRESULT hr = entry_of(port, e); FAILED(hr)) return hr;
      return valid(e) ? store_open_port(profile_, e) : E_INVALIDARG;
    });
  }
  STDMETHODIMP Remove(LONG port, NET_FW_IP_PROTOCOL protocol) override {
    return guarded([&] { return remove_open_port(profile_, port, protocol); });
  }
  STDMETHODIMP Item(LONG port, NET_FW_IP_PROTOCOL protocol, INetFwOpenPort** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded([&] {
      OpenPortEntry e;
      if (HRESULT hr = find_open_port(profile_, port, protocol, e); FAILED(hr)) return hr;
      return give(new_open_port(e), out);
    });
  }
  STDMETHODIMP get__NewEnum(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  template <class F>
  static HRESULT guarded(F f) {
    return edge::hresult({}, f);
  }
  Profile profile_;
};

}  // namespace

INetFwOpenPorts* new_open_ports(Profile profile) { return new (std::nothrow) OpenPorts(profile); }

}  // namespace winplat::firewall
