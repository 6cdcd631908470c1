// The firewall exception of the broker's TCP port: a globally open port of the current profile, so
// sessions from other machines reach the broker.
#include <netfw.h>
#include <objbase.h>

#include "optionui/runtime/ou_sock.h"

namespace {

template <class T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T** out() { return &p_; }
  void** raw() { return reinterpret_cast<void**>(&p_); }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

class Bstr {
 public:
  explicit Bstr(LPCWSTR text) : s_(SysAllocString(text ? text : u"")) {}
  ~Bstr() { SysFreeString(s_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return s_; }

 private:
  BSTR s_;
};

bool GloballyOpenPorts(ComRef<INetFwOpenPorts>& ports) {
  ComRef<INetFwMgr> manager;
  ComRef<INetFwPolicy> policy;
  ComRef<INetFwProfile> profile;
  return SUCCEEDED(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr, manager.raw())) &&
         SUCCEEDED(manager->get_LocalPolicy(policy.out())) && SUCCEEDED(policy->get_CurrentProfile(profile.out())) &&
         SUCCEEDED(profile->get_GloballyOpenPorts(ports.out())) && ports.get();
}

bool OpenAndEnabled(INetFwOpenPorts* ports, LONG port) {
  ComRef<INetFwOpenPort> existing;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  return SUCCEEDED(ports->Item(port, NET_FW_IP_PROTOCOL_TCP, existing.out())) && existing.get() &&
         SUCCEEDED(existing->get_Enabled(&enabled)) && enabled != VARIANT_FALSE;
}

}  // namespace

DLLEXPORT BOOL WINAPI CouSetupFirewallPortOpen(DWORD port, LPCWSTR name) {
  ComRef<INetFwOpenPorts> ports;
  if (port > 65535 || !GloballyOpenPorts(ports)) return FALSE;
  LONG number = static_cast<LONG>(port);
  if (OpenAndEnabled(ports.get(), number)) return TRUE;
  ComRef<INetFwOpenPort> entry;
  Bstr entryName(name);
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_NetFwOpenPort, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwOpenPort,
                                       entry.raw())) &&
            entry.get() && SUCCEEDED(entry->put_Name(entryName.get())) &&
            SUCCEEDED(entry->put_Protocol(NET_FW_IP_PROTOCOL_TCP)) && SUCCEEDED(entry->put_Port(number)) &&
            SUCCEEDED(entry->put_Scope(NET_FW_SCOPE_ALL)) && SUCCEEDED(entry->put_Enabled(VARIANT_TRUE)) &&
            SUCCEEDED(ports->Add(entry.get()));
  return ok ? TRUE : FALSE;
}

DLLEXPORT BOOL WINAPI CouSetupFirewallPortClose(DWORD port, LPCWSTR /*name*/) {
  ComRef<INetFwOpenPorts> ports;
  if (port > 65535 || !GloballyOpenPorts(ports)) return FALSE;
  return SUCCEEDED(ports->Remove(static_cast<LONG>(port), NET_FW_IP_PROTOCOL_TCP)) ? TRUE : FALSE;
}
