#include "files/file_rights.h"

#include "base/machine.h"
#include "files/attribute_store.h"
#include "files/default_descriptors.h"
#include "security/inheritance.h"
#include "security/sddl_parse.h"

namespace winplat::files {
namespace {

namespace sec = winplat::security;

struct Ruling {
  sec::Descriptor descriptor;
  bool stored = false;  // it, or a folder it inherits from, has a descriptor of its own
};

struct Node {
  std::u16string full;
  std::filesystem::path host;
};

// p and its folders up to C:\, deepest first.
std::vector<Node> chain(const WinPath& p) {
  std::vector<Node> nodes{{p.full, p.host}};
  while (nodes.back().full.size() > 3) {
    WinPath up{nodes.back().full, nodes.back().host};
    nodes.push_back({up.parent(), nodes.back().host.parent_path()});
  }
  return nodes;
}

// The descriptor a file or folder has of its own (stored), or the machine gives it by its place.
std::optional<Ruling> own_ruling(const AttributeSnapshot& table, const Node& n) {
  if (auto info = host_info(n.host)) {
    std::vector<BYTE> bytes = table.descriptor(*info);
    if (auto stored = sec::read_self_relative(bytes)) return Ruling{*stored, true};
  }
  if (auto sddl = default_sddl(n.full)) return Ruling{*sec::parse_sddl(*sddl), false};
  return std::nullopt;
}

// A folder that passes nothing on leaves its children to SYSTEM and Administrators.
sec::Descriptor nothing_inherited() { return *sec::parse_sddl(u"D:(A;;FA;;;SY)(A;;FA;;;BA)"); }

Ruling ruling(const WinPath& p, bool is_dir) {
  AttributeSnapshot table;
  std::vector<Node> nodes = chain(p);
  size_t from = 0;
  std::optional<Ruling> r;
  while (from < nodes.size() && !(r = own_ruling(table, nodes[from]))) ++from;
  if (!r) return {nothing_inherited(), false};
  // Down from the one that has it: each level inherits from the folder above.
  for (size_t i = from; i-- > 0;) {
    auto child = sec::inherit(r->descriptor, i > 0 || is_dir, std::nullopt);
    r->descriptor = child.empty ? nothing_inherited() : child.descriptor;
  }
  return *r;
}

bool allows(const sec::Descriptor& d, ACCESS_MASK access) {
  machine::Identity id = machine::effective_identity();
  ACCESS_MASK granted = sec::granted_access(d, sec::account_sids(id.user), sec::file_mapping());
  return (granted & access) == access;
}

DWORD verdict(bool allowed) { return allowed ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; }

WinPath folder_of(const WinPath& p) { return WinPath{p.parent(), p.host.parent_path()}; }

}  // namespace

sec::Descriptor effective_descriptor(const WinPath& p, bool is_dir) { return ruling(p, is_dir).descriptor; }

DWORD check_access(const WinPath& p, bool is_dir, ACCESS_MASK access) {
  access &= ~static_cast<ACCESS_MASK>(MAXIMUM_ALLOWED);
  if (access == 0) return ERROR_SUCCESS;
  return verdict(allows(effective_descriptor(p, is_dir), access));
}

DWORD check_create(const WinPath& p, bool is_dir) {
  if (p.is_root()) return ERROR_ACCESS_DENIED;
  return verdict(allows(effective_descriptor(folder_of(p), true), is_dir ? FILE_ADD_SUBDIRECTORY : FILE_ADD_FILE));
}

DWORD check_delete(const WinPath& p, bool is_dir) {
  if (allows(effective_descriptor(p, is_dir), DELETE)) return ERROR_SUCCESS;
  if (p.is_root()) return ERROR_ACCESS_DENIED;
  return verdict(allows(effective_descriptor(folder_of(p), true), FILE_DELETE_CHILD));
}

std::optional<sec::Descriptor> given_descriptor(const SECURITY_ATTRIBUTES* sa, DWORD& error) {
  error = ERROR_SUCCESS;
  if (!sa || !sa->lpSecurityDescriptor) return std::nullopt;
  auto d = sec::read_descriptor(sa->lpSecurityDescriptor);
  if (!d) error = ERROR_INVALID_SECURITY_DESCR;
  return d;
}

void assign_descriptor(const WinPath& p, const HostInfo& info, const std::optional<sec::Descriptor>& given) {
  if (given && given->dacl_present()) {
    store_descriptor(info, sec::to_self_relative(*given));
    return;
  }
  Ruling folder = ruling(folder_of(p), true);
  machine::Identity id = machine::effective_identity();
  auto child = sec::inherit(folder.descriptor, info.is_dir, sec::account_sid(id.user));
  if (given) {
    child.descriptor.owner = given->owner;
    child.descriptor.group = given->group;
  }
  if (child.empty) {
    // Nothing to inherit: the creator's default, itself and SYSTEM in full control.
    child.descriptor = nothing_inherited();
    sec::Ace creator{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, sec::account_sid(id.user), {}};
    child.descriptor.dacl->aces.insert(child.descriptor.dacl->aces.begin(), creator);
  }
  if (folder.stored || child.creator_bound || child.empty || given)
    store_descriptor(info, sec::to_self_relative(child.descriptor));
}

}  // namespace winplat::files
