// The device tree as the machine keeps it: <root>/devices/tree, one line per node in the tree's order,
// read and rewritten under <root>/devices/tree.lock so processes plugging devices do not interleave.
#pragma once
#include <winplat/devices_control.h>

#include <functional>
#include <string_view>
#include <vector>

namespace winplat::devices {

std::vector<DeviceNode> load_tree();
// Runs `change` on the nodes under the exclusive lock and writes them back when it returns true.
bool change_tree(const std::function<bool(std::vector<DeviceNode>&)>& change);
// The node of that id (without case) in `nodes`; nullptr when there is none.
const DeviceNode* find_node(const std::vector<DeviceNode>& nodes, std::u16string_view instance_id);

// The instance id of the tree's root, every node without a parent hangs below it.
inline constexpr std::u16string_view kRootId = u"HTREE\\ROOT\\0";

}  // namespace winplat::devices
