#include "devices/device_store.h"

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/file_lock.h"
#include "base/machine.h"
#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat::devices {
namespace {

// Fields of a line, tab-separated: id, parent, class, present (0/1), property error, whether the
// hardware-id property exists (0/1), then the hardware ids. Ids never hold tabs or line breaks.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<DeviceNode> parse_line(const std::string& line) {
  std::vector<std::string> f = split_fields(line);
  if (f.size() < 6 || f[0].empty()) return std::nullopt;
  DeviceNode node;
  node.instance_id = from_utf8(f[0]);
  node.parent = from_utf8(f[1]);
  node.setup_class = from_utf8(f[2]);
  node.present = f[3] == "1";
  node.property_error = static_cast<DWORD>(std::strtoul(f[4].c_str(), nullptr, 10));
  if (f[5] == "1") {
    node.hardware_ids.emplace();
    for (size_t i = 6; i < f.size(); ++i) node.hardware_ids->push_back(from_utf8(f[i]));
  }
  return node;
}

std::string format_line(const DeviceNode& node) {
  std::string line = to_utf8(node.instance_id) + '\t' + to_utf8(node.parent) + '\t' + to_utf8(node.setup_class) +
                     '\t' + (node.present ? "1" : "0") + '\t' + std::to_string(node.property_error) + '\t' +
                     (node.hardware_ids ? "1" : "0");
  if (node.hardware_ids)
    for (const std::u16string& id : *node.hardware_ids) line += '\t' + to_utf8(id);
  return line;
}

fs::path tree_path() { return machine::devices_dir() / "tree"; }

FileLock lock_tree(FileLock::Mode mode) {
  std::error_code ec;
  fs::create_directories(machine::devices_dir(), ec);
  return FileLock(machine::devices_dir() / "tree.lock", O_CREAT | O_RDWR, mode);
}

std::vector<DeviceNode> read_unlocked() {
  std::vector<DeviceNode> nodes;
  std::ifstream in(tree_path(), std::ios::binary);
  std::string line;
  while (std::getline(in, line))
    if (auto node = parse_line(line)) nodes.push_back(std::move(*node));
  return nodes;
}

// Written whole under another name and renamed over the tree, so a reader never sees half of it.
bool write_unlocked(const std::vector<DeviceNode>& nodes) {
  fs::path partial = tree_path();
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (const DeviceNode& node : nodes) out << format_line(node) << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(partial, tree_path(), ec);
  return !ec;
}

}  // namespace

std::vector<DeviceNode> load_tree() {
  FileLock lock = lock_tree(FileLock::Mode::kShared);
  return read_unlocked();
}

bool change_tree(const std::function<bool(std::vector<DeviceNode>&)>& change) {
  FileLock lock = lock_tree(FileLock::Mode::kExclusive);
  if (!lock.locked()) return false;
  std::vector<DeviceNode> nodes = read_unlocked();
  if (!change(nodes)) return false;
  return write_unlocked(nodes);
}

const DeviceNode* find_node(const std::vector<DeviceNode>& nodes, std::u16string_view instance_id) {
  for (const DeviceNode& node : nodes)
    if (equal_nocase(node.instance_id, instance_id)) return &node;
  return nullptr;
}

}  // namespace winplat::devices
