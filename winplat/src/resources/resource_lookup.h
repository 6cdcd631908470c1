// Finding a resource in a module's blob by type, name and language, as FindResourceExW does.
#pragma once
#include <windows.h>

#include <optional>
#include <span>
#include <string>

#include "resources/resource_blob.h"

namespace winplat::resources {

// A type or name argument: MAKEINTRESOURCEW(id), "#id", or a string (kept upper-case).
struct ResId {
  bool is_id = true;
  WORD id = 0;
  std::u16string name;
};
ResId res_id(LPCWSTR value);

struct Located {
  std::span<const uint8_t> blob;  // the module's resources
  size_t index = 0;               // entry number in the blob
  rsrc::Entry entry;
};

// wLanguage 0 (LANG_NEUTRAL, SUBLANG_NEUTRAL) picks as FindResourceW does: the user's UI language, its
// primary language, neutral, English (US), then any. Otherwise the language must match. On failure the
// last error is ERROR_RESOURCE_DATA_NOT_FOUND (no resources), _TYPE_, _NAME_ or _LANG_NOT_FOUND.
std::optional<Located> find_resource(HMODULE module, const ResId& type, const ResId& name, WORD language);

// The HRSRC of a located resource: the address of its directory entry in the blob.
HRSRC to_hrsrc(const Located& r);
// The resource behind an HRSRC, looked up in `module` first and then in every loaded module.
std::optional<rsrc::Entry> from_hrsrc(HMODULE module, HRSRC h);

// The module's resource blob under the loader lock; empty when it has none or is no module.
std::span<const uint8_t> blob_of(HMODULE module);

}  // namespace winplat::resources
