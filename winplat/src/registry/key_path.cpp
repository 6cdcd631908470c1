#include "registry/key_path.h"

#include "base/utf16.h"
#include "registry/rights.h"

namespace winplat::registry {

std::vector<std::u16string> split_subkey(const WCHAR* subkey) {
  std::u16string_view rest = wview(subkey);
  std::vector<std::u16string> parts;
  if (!rest.empty() && rest[0] == u'\\') fail(ERROR_BAD_PATHNAME);
  while (!rest.empty()) {
    size_t cut = rest.find(u'\\');
    std::u16string_view part = rest.substr(0, cut);
    if (!part.empty()) parts.emplace_back(part);
    rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
  }
  return parts;
}

std::optional<OpenKey> find_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts) {
  OpenKey key{base.id, 0, base.path};
  for (const auto& part : parts) {
    auto child = store.find_child(key.id, part);
    if (!child) return std::nullopt;
    key.id = *child;
    key.path.push_back(part);
  }
  return key;
}

OpenKey open_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts, REGSAM desired) {
  auto key = find_key(store, base, parts);
  if (!key) fail(ERROR_FILE_NOT_FOUND);
  key->granted = grant(key->path, desired);
  return *key;
}

OpenKey create_key(Store& store, const OpenKey& base, const std::vector<std::u16string>& parts,
                   const CreateRequest& request, bool& created) {
  OpenKey key{base.id, 0, base.path};
  size_t found = 0;
  for (; found < parts.size(); ++found) {
    auto child = store.find_child(key.id, parts[found]);
    if (!child) break;
    key.id = *child;
    key.path.push_back(parts[found]);
  }
  std::vector<std::u16string> full = key.path;
  full.insert(full.end(), parts.begin() + static_cast<std::ptrdiff_t>(found), parts.end());
  // Rights are settled before anything is made, so a refused call leaves no half-made path behind.
  key.granted = grant(full, request.desired);
  created = found < parts.size();
  if (!created) return key;
  if (!may_write(key.path)) fail(ERROR_ACCESS_DENIED);
  auto parent = store.key(key.id);
  if (parent && parent->is_volatile && !request.is_volatile) fail(ERROR_CHILD_MUST_BE_VOLATILE);
  for (size_t i = found; i < parts.size(); ++i)
    key.id = store.add_child(key.id, parts[i], i + 1 == parts.size() ? request.cls : u"", request.is_volatile);
  key.path = std::move(full);
  return key;
}

}  // namespace winplat::registry
