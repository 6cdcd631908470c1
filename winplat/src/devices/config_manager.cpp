// The configuration manager's view of the tree: parents and instance ids of device instance handles.
#include <cfgmgr32.h>
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "devices/device_instances.h"
#include "devices/device_store.h"

using namespace winplat;

CONFIGRET WINAPI CM_Get_Parent_Ex(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags, HMACHINE) {
  return edge::status("CM_Get_Parent_Ex", CR_FAILURE, [&]() -> CONFIGRET {
    if (!pdnDevInst) return CR_INVALID_POINTER;
    *pdnDevInst = 0;
    if (ulFlags) return CR_INVALID_FLAG;
    std::optional<std::u16string> id = devices::instance_id(dnDevInst);
    if (!id) return CR_INVALID_DEVNODE;
    std::vector<DeviceNode> tree = devices::load_tree();
    const DeviceNode* node = devices::find_node(tree, *id);
    if (!node) return CR_NO_SUCH_DEVNODE;  // the root, or a node removed since
    if (node->parent.empty()) {
      *pdnDevInst = devices::instance_handle(devices::kRootId);
      return CR_SUCCESS;
    }
    const DeviceNode* parent = devices::find_node(tree, node->parent);
    if (!parent) return CR_NO_SUCH_DEVNODE;
    *pdnDevInst = devices::instance_handle(parent->instance_id);
    return CR_SUCCESS;
  });
}

CONFIGRET WINAPI CM_Get_Device_ID_ExW(DEVINST dnDevInst, PWSTR Buffer, ULONG BufferLen, ULONG ulFlags, HMACHINE) {
  return edge::status("CM_Get_Device_ID_ExW", CR_FAILURE, [&]() -> CONFIGRET {
    if (!Buffer) return CR_INVALID_POINTER;
    if (ulFlags) return CR_INVALID_FLAG;
    std::optional<std::u16string> id = devices::instance_id(dnDevInst);
    if (!id) return CR_INVALID_DEVNODE;
    if (id->size() > BufferLen) return CR_BUFFER_SMALL;
    std::memcpy(Buffer, id->data(), id->size() * sizeof(WCHAR));
    if (id->size() < BufferLen) Buffer[id->size()] = u'\0';
    return CR_SUCCESS;
  });
}
