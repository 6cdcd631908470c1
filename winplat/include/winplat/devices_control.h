// The machine's device tree for tests and tools: what is plugged in, as SetupAPI and the configuration
// manager list it. Not part of the Windows API. The tree is shared by every process of the machine.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

struct DeviceNode {
  std::u16string instance_id;             // "USB\VID_0000&PID_3100\A1B2", unique without case
  std::u16string parent;                  // the parent's instance id; empty: a child of the tree's root
  std::u16string setup_class = u"PRINTER";  // setup class name: "PRINTER" or "USB"
  std::optional<std::vector<std::u16string>> hardware_ids;  // SPDRP_HARDWAREID; nullopt: no such property
  bool present = true;
  DWORD property_error = 0;               // non-zero: every property read of the node fails with it
};

// Adds a node at the end of the tree's order, or replaces the node of that id in its place. False with
// ERROR_INVALID_PARAMETER for an empty id or a node that would be its own parent.
WINPLAT_EXPORT bool AddDeviceNode(const DeviceNode& node);
// Removes the node and every node below it (unplugging a USB device takes its functions along). False
// with ERROR_FILE_NOT_FOUND when there is no such node.
WINPLAT_EXPORT bool RemoveDeviceNode(std::u16string_view instance_id);
// Every node, in the tree's order.
WINPLAT_EXPORT std::vector<DeviceNode> DeviceNodes();
// Makes the node's property reads fail with `error` (0 makes them work again). False with
// ERROR_FILE_NOT_FOUND when there is no such node.
WINPLAT_EXPORT bool FailDeviceProperty(std::u16string_view instance_id, DWORD error);
// The number of device information lists of this process not yet destroyed.
WINPLAT_EXPORT size_t LiveDeviceInfoLists();

}  // namespace winplat
