#include <winplat/devices_control.h>

#include <algorithm>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "devices/device_store.h"

namespace winplat {
namespace {

bool below(const std::vector<DeviceNode>& nodes, const DeviceNode& node, std::u16string_view ancestor) {
  const DeviceNode* at = &node;
  for (size_t depth = 0; at && depth <= nodes.size(); ++depth) {
    if (equal_nocase(at->instance_id, ancestor)) return true;
    at = at->parent.empty() ? nullptr : devices::find_node(nodes, at->parent);
  }
  return false;
}

}  // namespace

bool AddDeviceNode(const DeviceNode& node) {
  return edge::call("", FALSE, [&]() -> BOOL {
    if (node.instance_id.empty() || equal_nocase(node.instance_id, node.parent))
      throw edge::Failure{ERROR_INVALID_PARAMETER};
    bool written = devices::change_tree([&](std::vector<DeviceNode>& nodes) {
      auto same = [&](const DeviceNode& n) { return equal_nocase(n.instance_id, node.instance_id); };
      auto it = std::find_if(nodes.begin(), nodes.end(), same);
      if (it == nodes.end())
        nodes.push_back(node);
      else
        *it = node;
      return true;
    });
    if (!written) throw edge::Failure{ERROR_WRITE_FAULT};
    return TRUE;
  });
}

bool RemoveDeviceNode(std::u16string_view instance_id) {
  return edge::call("", FALSE, [&]() -> BOOL {
    bool found = false;
    bool written = devices::change_tree([&](std::vector<DeviceNode>& nodes) {
      found = devices::find_node(nodes, instance_id) != nullptr;
      if (!found) return false;
      std::vector<DeviceNode> kept;
      for (const DeviceNode& n : nodes)
        if (!below(nodes, n, instance_id)) kept.push_back(n);
      nodes = std::move(kept);
      return true;
    });
    if (!found) throw edge::Failure{ERROR_FILE_NOT_FOUND};
    if (!written) throw edge::Failure{ERROR_WRITE_FAULT};
    return TRUE;
  });
}

std::vector<DeviceNode> DeviceNodes() { return devices::load_tree(); }

bool FailDeviceProperty(std::u16string_view instance_id, DWORD error) {
  return edge::call("", FALSE, [&]() -> BOOL {
    bool found = false;
    bool written = devices::change_tree([&](std::vector<DeviceNode>& nodes) {
      for (DeviceNode& n : nodes)
        if (equal_nocase(n.instance_id, instance_id)) {
          n.property_error = error;
          found = true;
        }
      return found;
    });
    if (!found) throw edge::Failure{ERROR_FILE_NOT_FOUND};
    if (!written) throw edge::Failure{ERROR_WRITE_FAULT};
    return TRUE;
  });
}

}  // namespace winplat
