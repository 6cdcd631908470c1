// The Windows Firewall's COM interfaces for the globally open ports of a profile, every method declared
// in the documented vtable order.
#pragma once
#include "oleauto.h"

typedef enum NET_FW_PROFILE_TYPE_ {
  NET_FW_PROFILE_DOMAIN = 0,
  NET_FW_PROFILE_STANDARD = 1,
  NET_FW_PROFILE_CURRENT = 2,
  NET_FW_PROFILE_TYPE_MAX = 3,
} NET_FW_PROFILE_TYPE;

typedef enum NET_FW_IP_VERSION_ {
  NET_FW_IP_VERSION_V4 = 0,
  NET_FW_IP_VERSION_V6 = 1,
  NET_FW_IP_VERSION_ANY = 2,
  NET_FW_IP_VERSION_MAX = 3,
} NET_FW_IP_VERSION;

typedef enum NET_FW_SCOPE_ {
  NET_FW_SCOPE_ALL = 0,
  NET_FW_SCOPE_LOCAL_SUBNET = 1,
  NET_FW_SCOPE_CUSTOM = 2,
  NET_FW_SCOPE_MAX = 3,
} NET_FW_SCOPE;

typedef enum NET_FW_IP_PROTOCOL_ {
  NET_FW_IP_PROTOCOL_TCP = 6,
  NET_FW_IP_PROTOCOL_UDP = 17,
  NET_FW_IP_PROTOCOL_ANY = 256,
} NET_FW_IP_PROTOCOL;

DEFINE_GUID(CLSID_NetFwMgr, 0x304CE942, 0x6E39, 0x40D8, 0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4);
DEFINE_GUID(CLSID_NetFwOpenPort, 0x0CA545C6, 0x37AD, 0x4A6C, 0xBF, 0x92, 0x9F, 0x76, 0x10, 0x06, 0x7E, 0xF5);
DEFINE_GUID(IID_INetFwMgr, 0xF7898AF5, 0xCAC4, 0x4632, 0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2);
DEFINE_GUID(IID_INetFwPolicy, 0xD46D2478, 0x9AC9, 0x4008, 0x9D, 0xC7, 0x55, 0x63, 0xCE, 0x55, 0x36, 0xCC);
DEFINE_GUID(IID_INetFwProfile, 0x174A0DDA, 0xE9F9, 0x449D, 0x99, 0x3B, 0x21, 0xAB, 0x66, 0x7C, 0xA4, 0x56);
DEFINE_GUID(IID_INetFwOpenPorts, 0xC0E9D7FA, 0xE07E, 0x430A, 0xB1, 0x9A, 0x09, 0x0C, 0xE8, 0x2D, 0x92, 0xE2);
DEFINE_GUID(IID_INetFwOpenPort, 0xE0483BA0, 0x47FF, 0x4D9C, 0xA6, 0xD6, 0x77, 0x41, 0xD0, 0xB1, 0x95, 0xF7);

// Returned by profile methods that nothing here implements.
struct INetFwRemoteAdminSettings;
struct INetFwIcmpSettings;
struct INetFwServices;
struct INetFwAuthorizedApplications;

struct INetFwOpenPort : public IDispatch {
  STDMETHOD(get_Name)(BSTR* name) PURE;
  STDMETHOD(put_Name)(BSTR name) PURE;
  STDMETHOD(get_IpVersion)(NET_FW_IP_VERSION* ipVersion) PURE;
  STDMETHOD(put_IpVersion)(NET_FW_IP_VERSION ipVersion) PURE;
  STDMETHOD(get_Protocol)(NET_FW_IP_PROTOCOL* ipProtocol) PURE;
  STDMETHOD(put_Protocol)(NET_FW_IP_PROTOCOL ipProtocol) PURE;
  STDMETHOD(get_Port)(LONG* portNumber) PURE;
  STDMETHOD(put_Port)(LONG portNumber) PURE;
  STDMETHOD(get_Scope)(NET_FW_SCOPE* scope) PURE;
  STDMETHOD(put_Scope)(NET_FW_SCOPE scope) PURE;
  STDMETHOD(get_RemoteAddresses)(BSTR* remoteAddrs) PURE;
  STDMETHOD(put_RemoteAddresses)(BSTR remoteAddrs) PURE;
  STDMETHOD(get_Enabled)(VARIANT_BOOL* enabled) PURE;
  STDMETHOD(put_Enabled)(VARIANT_BOOL enabled) PURE;
  STDMETHOD(get_BuiltIn)(VARIANT_BOOL* builtIn) PURE;
};

struct INetFwOpenPorts : public IDispatch {
  STDMETHOD(get_Count)(LONG* count) PURE;
  STDMETHOD(Add)(INetFwOpenPort* port) PURE;
  STDMETHOD(Remove)(LONG portNumber, NET_FW_IP_PROTOCOL ipProtocol) PURE;
  STDMETHOD(Item)(LONG portNumber, NET_FW_IP_PROTOCOL ipProtocol, INetFwOpenPort** openPort) PURE;
  STDMETHOD(get__NewEnum)(IUnknown** newEnum) PURE;
};

struct INetFwProfile : public IDispatch {
  STDMETHOD(get_Type)(NET_FW_PROFILE_TYPE* type) PURE;
  STDMETHOD(get_FirewallEnabled)(VARIANT_BOOL* enabled) PURE;
  STDMETHOD(put_FirewallEnabled)(VARIANT_BOOL enabled) PURE;
  STDMETHOD(get_ExceptionsNotAllowed)(VARIANT_BOOL* notAllowed) PURE;
  STDMETHOD(put_ExceptionsNotAllowed)(VARIANT_BOOL notAllowed) PURE;
  STDMETHOD(get_NotificationsDisabled)(VARIANT_BOOL* disabled) PURE;
  STDMETHOD(put_NotificationsDisabled)(VARIANT_BOOL disabled) PURE;
  STDMETHOD(get_UnicastResponsesToMulticastBroadcastDisabled)(VARIANT_BOOL* disabled) PURE;
  STDMETHOD(put_UnicastResponsesToMulticastBroadcastDisabled)(VARIANT_BOOL disabled) PURE;
  STDMETHOD(get_RemoteAdminSettings)(INetFwRemoteAdminSettings** remoteAdminSettings) PURE;
  STDMETHOD(get_IcmpSettings)(INetFwIcmpSettings** icmpSettings) PURE;
  STDMETHOD(get_GloballyOpenPorts)(INetFwOpenPorts** openPorts) PURE;
  STDMETHOD(get_Services)(INetFwServices** services) PURE;
  STDMETHOD(get_AuthorizedApplications)(INetFwAuthorizedApplications** apps) PURE;
};

struct INetFwPolicy : public IDispatch {
  STDMETHOD(get_CurrentProfile)(INetFwProfile** profile) PURE;
  STDMETHOD(GetProfileByType)(NET_FW_PROFILE_TYPE profileType, INetFwProfile** profile) PURE;
};

struct INetFwMgr : public IDispatch {
  STDMETHOD(get_LocalPolicy)(INetFwPolicy** localPolicy) PURE;
  STDMETHOD(get_CurrentProfileType)(NET_FW_PROFILE_TYPE* profileType) PURE;
  STDMETHOD(RestoreDefaults)() PURE;
  STDMETHOD(IsPortAllowed)
  (BSTR imageFileName, NET_FW_IP_VERSION ipVersion, LONG portNumber, BSTR localAddress, NET_FW_IP_PROTOCOL ipProtocol,
   VARIANT* allowed, VARIANT* restricted) PURE;
  STDMETHOD(IsIcmpTypeAllowed)
  (NET_FW_IP_VERSION ipVersion, BSTR localAddress, BYTE type, VARIANT* allowed, VARIANT* restricted) PURE;
};
