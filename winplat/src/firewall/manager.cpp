// INetFwMgr and INetFwPolicy, and the firewall's classes in the COM class table. The machine is always
// in its standard (non-domain) profile.
#include <new>

#include "com/class_table.h"
#include "com/dispatch_object.h"
#include "firewall/fw_objects.h"

namespace winplat::firewall {
namespace {

class Policy final : public com::DispatchObject<INetFwPolicy, IID_INetFwPolicy> {
 public:
  STDMETHODIMP get_CurrentProfile(INetFwProfile** out) override { return give(new_profile(Profile::standard), out); }
  STDMETHODIMP GetProfileByType(NET_FW_PROFILE_TYPE type, INetFwProfile** out) override {
    if (type == NET_FW_PROFILE_DOMAIN) return give(new_profile(Profile::domain), out);
    if (type == NET_FW_PROFILE_STANDARD || type == NET_FW_PROFILE_CURRENT)
      return give(new_profile(Profile::standard), out);
    if (out) *out = nullptr;
    return E_INVALIDARG;
  }
};

class Manager final : public com::DispatchObject<INetFwMgr, IID_INetFwMgr> {
 public:
  STDMETHODIMP get_LocalPolicy(INetFwPolicy** out) override { return give(new_policy(), out); }
  STDMETHODIMP get_CurrentProfileType(NET_FW_PROFILE_TYPE* type) override {
    if (!type) return E_POINTER;
    *type = NET_FW_PROFILE_STANDARD;
    return S_OK;
  }
  STDMETHODIMP RestoreDefaults() override { return E_NOTIMPL; }
  STDMETHODIMP IsPortAllowed(BSTR, NET_FW_IP_VERSION, LONG, BSTR, NET_FW_IP_PROTOCOL, VARIANT*, VARIANT*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP IsIcmpTypeAllowed(NET_FW_IP_VERSION, BSTR, BYTE, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
};

HRESULT create_manager(REFIID riid, void** ppv) {
  return com::hand_out<INetFwMgr>(new (std::nothrow) Manager, riid, ppv);
}
HRESULT create_open_port(REFIID riid, void** ppv) { return com::hand_out(new_open_port(), riid, ppv); }

const bool g_registered =
    com::register_class(CLSID_NetFwMgr, &create_manager) && com::register_class(CLSID_NetFwOpenPort, &create_open_port);

}  // namespace

INetFwPolicy* new_policy() { return new (std::nothrow) Policy; }

}  // namespace winplat::firewall
