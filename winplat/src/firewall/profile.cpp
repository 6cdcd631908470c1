// INetFwProfile: a profile's switches and its globally open ports. Only the open ports and the
// switches are kept; the other collections are not provided.
#include <new>

#include "com/dispatch_object.h"
#include "firewall/fw_objects.h"

namespace winplat::firewall {
namespace {

HRESULT switch_out(Profile p, const char16_t* name, bool fallback, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  try {
    *out = read_switch(p, name, fallback) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT switch_in(Profile p, const char16_t* name, VARIANT_BOOL on) {
  try {
    return write_switch(p, name, on != VARIANT_FALSE);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

template <class I>
HRESULT not_provided(I** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

constexpr char16_t kEnabled[] = u"EnableFirewall";
constexpr char16_t kNoExceptions[] = u"DoNotAllowExceptions";
constexpr char16_t kNoNotifications[] = u"DisableNotifications";
constexpr char16_t kNoUnicastResponses[] = u"DisableUnicastResponsesToMulticastBroadcast";

class FwProfile final : public com::DispatchObject<INetFwProfile, IID_INetFwProfile> {
 public:
  explicit FwProfile(Profile p) : p_(p) {}

  STDMETHODIMP get_Type(NET_FW_PROFILE_TYPE* type) override {
    if (!type) return E_POINTER;
    *type = p_ == Profile::domain ? NET_FW_PROFILE_DOMAIN : NET_FW_PROFILE_STANDARD;
    return S_OK;
  }
  STDMETHODIMP get_FirewallEnabled(VARIANT_BOOL* v) override { return switch_out(p_, kEnabled, true, v); }
  STDMETHODIMP put_FirewallEnabled(VARIANT_BOOL v) override { return switch_in(p_, kEnabled, v); }
  STDMETHODIMP get_ExceptionsNotAllowed(VARIANT_BOOL* v) override { return switch_out(p_, kNoExceptions, false, v); }
  STDMETHODIMP put_ExceptionsNotAllowed(VARIANT_BOOL v) override { return switch_in(p_, kNoExceptions, v); }
  STDMETHODIMP get_NotificationsDisabled(VARIANT_BOOL* v) override {
    return switch_out(p_, kNoNotifications, false, v);
  }
  STDMETHODIMP put_NotificationsDisabled(VARIANT_BOOL v) override { return switch_in(p_, kNoNotifications, v); }
  STDMETHODIMP get_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL* v) override {
    return switch_out(p_, kNoUnicastResponses, false, v);
  }
  STDMETHODIMP put_UnicastResponsesToMulticastBroadcastDisabled(VARIANT_BOOL v) override {
    return switch_in(p_, kNoUnicastResponses, v);
  }
  STDMETHODIMP get_RemoteAdminSettings(INetFwRemoteAdminSettings** out) override { return not_provided(out); }
  STDMETHODIMP get_IcmpSettings(INetFwIcmpSettings** out) override { return not_provided(out); }
  STDMETHODIMP get_GloballyOpenPorts(INetFwOpenPorts** out) override { return give(new_open_ports(p_), out); }
  STDMETHODIMP get_Services(INetFwServices** out) override { return not_provided(out); }
  STDMETHODIMP get_AuthorizedApplications(INetFwAuthorizedApplications** out) override { return not_provided(out); }

 private:
  Profile p_;
};

}  // namespace

INetFwProfile* new_profile(Profile profile) { return new (std::nothrow) FwProfile(profile); }

}  // namespace winplat::firewall
