// INetFwOpenPort: the description of one globally open port. New objects describe TCP, every IP
// version, all networks, enabled.
#include <new>

#include "com/dispatch_object.h"
#include "firewall/fw_objects.h"

namespace winplat::firewall {
namespace {

HRESULT copy_out(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(text.c_str());
  return *out ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT value_out(T value, T* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

std::u16string text_of(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }

class OpenPort final : public com::DispatchObject<INetFwOpenPort, IID_INetFwOpenPort> {
 public:
  OpenPort() = default;
  explicit OpenPort(const OpenPortEntry& e) : name_(e.name), protocol_(e.protocol), port_(e.port), enabled_(e.enabled) {
    set_scope_text(e.scope);
  }

  STDMETHODIMP get_Name(BSTR* name) override { return copy_out(name_, name); }
  STDMETHODIMP put_Name(BSTR name) override {
    return assign([&] { name_ = text_of(name); });
  }
  STDMETHODIMP get_IpVersion(NET_FW_IP_VERSION* v) override { return value_out(ip_version_, v); }
  STDMETHODIMP put_IpVersion(NET_FW_IP_VERSION v) override {
    if (v < NET_FW_IP_VERSION_V4 || v >= NET_FW_IP_VERSION_MAX) return E_INVALIDARG;
    ip_version_ = v;
    return S_OK;
  }
  STDMETHODIMP get_Protocol(NET_FW_IP_PROTOCOL* p) override { return value_out(protocol_, p); }
  STDMETHODIMP put_Protocol(NET_FW_IP_PROTOCOL p) override {
    if (p != NET_FW_IP_PROTOCOL_TCP && p != NET_FW_IP_PROTOCOL_UDP) return E_INVALIDARG;
    protocol_ = p;
    return S_OK;
  }
  STDMETHODIMP get_Port(LONG* port) override { return value_out(port_, port); }
  STDMETHODIMP put_Port(LONG port) override {
    port_ = port;
    return S_OK;
  }
  STDMETHODIMP get_Scope(NET_FW_SCOPE* scope) override { return value_out(scope_, scope); }
  STDMETHODIMP put_Scope(NET_FW_SCOPE scope) override {
    if (scope < NET_FW_SCOPE_ALL || scope >= NET_FW_SCOPE_MAX) return E_INVALIDARG;
    scope_ = scope;
    if (scope != NET_FW_SCOPE_CUSTOM) remote_ = u"*";
    return S_OK;
  }
  STDMETHODIMP get_RemoteAddresses(BSTR* addresses) override {
    return copy_out(scope_ == NET_FW_SCOPE_LOCAL_SUBNET ? u"LocalSubnet" : remote_, addresses);
  }
  STDMETHODIMP put_RemoteAddresses(BSTR addresses) override {
    return assign([&] { set_scope_text(text_of(addresses)); });
  }
  STDMETHODIMP get_Enabled(VARIANT_BOOL* enabled) override {
    return value_out<VARIANT_BOOL>(enabled_ ? VARIANT_TRUE : VARIANT_FALSE, enabled);
  }
  STDMETHODIMP put_Enabled(VARIANT_BOOL enabled) override {
    enabled_ = enabled != VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_BuiltIn(VARIANT_BOOL* built_in) override { return value_out<VARIANT_BOOL>(VARIANT_FALSE, built_in); }

 private:
  template <class F>
  static HRESULT assign(F f) {
    try {
      f();
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  void set_scope_text(const std::u16string& text) {
    scope_ = text == u"*" || text.empty()                       ? NET_FW_SCOPE_ALL
             : text == u"LocalSubNet" || text == u"LocalSubnet" ? NET_FW_SCOPE_LOCAL_SUBNET
                                                                : NET_FW_SCOPE_CUSTOM;
    remote_ = scope_ == NET_FW_SCOPE_CUSTOM ? text : u"*";
  }

  std::u16string name_;
  NET_FW_IP_VERSION ip_version_ = NET_FW_IP_VERSION_ANY;
  NET_FW_IP_PROTOCOL protocol_ = NET_FW_IP_PROTOCOL_TCP;
  LONG port_ = 0;
  NET_FW_SCOPE scope_ = NET_FW_SCOPE_ALL;
  std::u16string remote_ = u"*";
  bool enabled_ = true;
};

}  // namespace

INetFwOpenPort* new_open_port() { return new (std::nothrow) OpenPort(); }
INetFwOpenPort* new_open_port(const OpenPortEntry& entry) {
  try {
    return new OpenPort(entry);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace winplat::firewall
