// Device information lists: a snapshot of the tree's nodes of one class (or all), taken when the list is
// made, in the tree's order.
#include <setupapi.h>
#include <windows.h>
#include <winplat/devices_control.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "base/api_edge.h"
#include "base/multi_sz.h"
#include "base/utf16.h"
#include "devices/device_instances.h"
#include "devices/device_store.h"
#include "devices/setup_classes.h"

using namespace winplat;

namespace {

struct ListedDevice {
  DeviceNode node;
  GUID class_guid;
  DWORD handle;
};

struct DeviceList {
  GUID class_guid;  // GUID_NULL for a list of every class
  std::vector<ListedDevice> devices;
};

// Lists by handle value. The values are this module's own, never addresses.
struct Lists {
  std::mutex lock;
  std::map<uintptr_t, std::shared_ptr<DeviceList>> by_handle;
  uintptr_t next = 0x5e7000;
};

Lists& lists() {
  static Lists* table = new Lists;  // used until the process ends
  return *table;
}

std::shared_ptr<DeviceList> find_list(HDEVINFO set) {
  Lists& t = lists();
  std::lock_guard guard(t.lock);
  auto it = t.by_handle.find(reinterpret_cast<uintptr_t>(set));
  if (it == t.by_handle.end()) throw edge::Failure{ERROR_INVALID_HANDLE};
  return it->second;
}

// The enumerator is the first part of an instance id ("USB", "USBPRINT").
bool from_enumerator(const std::u16string& id, PCWSTR enumerator) {
  if (!enumerator) return true;
  std::u16string_view e = wview(enumerator);
  return id.size() > e.size() && id[e.size()] == u'\\' && equal_nocase(std::u16string_view(id).substr(0, e.size()), e);
}

const ListedDevice& listed(const DeviceList& list, PSP_DEVINFO_DATA data) {
  if (!data) throw edge::Failure{ERROR_INVALID_PARAMETER};
  if (data->cbSize != sizeof(SP_DEVINFO_DATA)) throw edge::Failure{ERROR_INVALID_USER_BUFFER};
  for (const ListedDevice& d : list.devices)
    if (d.handle == data->DevInst) return d;
  throw edge::Failure{ERROR_INVALID_PARAMETER};
}

}  // namespace

HDEVINFO WINAPI SetupDiGetClassDevsW(const GUID* ClassGuid, PCWSTR Enumerator, HWND, DWORD Flags) {
  return edge::call("SetupDiGetClassDevsW", INVALID_HANDLE_VALUE, [&]() -> HDEVINFO {
    if (Flags & DIGCF_DEVICEINTERFACE) throw edge::Failure{ERROR_INVALID_FLAGS};  // interfaces are not kept
    bool all = Flags & DIGCF_ALLCLASSES;
    if (!all && !ClassGuid) throw edge::Failure{ERROR_INVALID_PARAMETER};
    auto list = std::make_shared<DeviceList>();
    list->class_guid = all ? GUID_NULL : *ClassGuid;
    for (DeviceNode& node : devices::load_tree()) {
      GUID guid = devices::class_guid(node.setup_class).value_or(GUID_NULL);
      if (!all && guid != *ClassGuid) continue;
      if ((Flags & DIGCF_PRESENT) && !node.present) continue;
      if (!from_enumerator(node.instance_id, Enumerator)) continue;
      DWORD handle = devices::instance_handle(node.instance_id);
      list->devices.push_back({std::move(node), guid, handle});
    }
    Lists& t = lists();
    std::lock_guard guard(t.lock);
    uintptr_t value = t.next += 8;
    t.by_handle.emplace(value, std::move(list));
    return reinterpret_cast<HDEVINFO>(value);
  });
}

BOOL WINAPI SetupDiGetDeviceInfoListDetailW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_LIST_DETAIL_DATA_W detail) {
  return edge::call("SetupDiGetDeviceInfoListDetailW", FALSE, [&]() -> BOOL {
    std::shared_ptr<DeviceList> list = find_list(DeviceInfoSet);
    if (!detail) throw edge::Failure{ERROR_INVALID_PARAMETER};
    if (detail->cbSize != sizeof(SP_DEVINFO_LIST_DETAIL_DATA_W)) throw edge::Failure{ERROR_INVALID_USER_BUFFER};
    detail->ClassGuid = list->class_guid;
    detail->RemoteMachineHandle = nullptr;
    std::memset(detail->RemoteMachineName, 0, sizeof(detail->RemoteMachineName));
    return TRUE;
  });
}

BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, PSP_DEVINFO_DATA data) {
  return edge::call("SetupDiEnumDeviceInfo", FALSE, [&]() -> BOOL {
    std::shared_ptr<DeviceList> list = find_list(DeviceInfoSet);
    if (!data) throw edge::Failure{ERROR_INVALID_PARAMETER};
    if (data->cbSize != sizeof(SP_DEVINFO_DATA)) throw edge::Failure{ERROR_INVALID_USER_BUFFER};
    if (MemberIndex >= list->devices.size()) throw edge::Failure{ERROR_NO_MORE_ITEMS};
    const ListedDevice& d = list->devices[MemberIndex];
    data->ClassGuid = d.class_guid;
    data->DevInst = d.handle;
    data->Reserved = 0;
    return TRUE;
  });
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, DWORD Property,
                                              PDWORD PropertyRegDataType, PBYTE PropertyBuffer,
                                              DWORD PropertyBufferSize, PDWORD RequiredSize) {
  return edge::call("SetupDiGetDeviceRegistryPropertyW", FALSE, [&]() -> BOOL {
    std::shared_ptr<DeviceList> list = find_list(DeviceInfoSet);
    const ListedDevice& d = listed(*list, DeviceInfoData);
    if (!PropertyBuffer && PropertyBufferSize) throw edge::Failure{ERROR_INVALID_PARAMETER};
    if (d.node.property_error) throw edge::Failure{d.node.property_error};
    // Only the hardware-id list is kept of a device's properties.
    if (Property != SPDRP_HARDWAREID || !d.node.hardware_ids) throw edge::Failure{ERROR_INVALID_DATA};
    std::u16string data = join_multi_sz(*d.node.hardware_ids);
    DWORD size = static_cast<DWORD>(data.size() * sizeof(char16_t));
    if (PropertyRegDataType) *PropertyRegDataType = REG_MULTI_SZ;
    if (RequiredSize) *RequiredSize = size;
    if (PropertyBufferSize < size) throw edge::Failure{ERROR_INSUFFICIENT_BUFFER};
    std::memcpy(PropertyBuffer, data.data(), size);
    return TRUE;
  });
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
  return edge::call("SetupDiDestroyDeviceInfoList", FALSE, [&]() -> BOOL {
    Lists& t = lists();
    std::lock_guard guard(t.lock);
    if (!t.by_handle.erase(reinterpret_cast<uintptr_t>(DeviceInfoSet))) throw edge::Failure{ERROR_INVALID_HANDLE};
    return TRUE;
  });
}

namespace winplat {

size_t LiveDeviceInfoLists() {
  Lists& t = lists();
  std::lock_guard guard(t.lock);
  return t.by_handle.size();
}

}  // namespace winplat
