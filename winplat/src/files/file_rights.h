// Who may do what to the machine's files: each file or folder's security descriptor (its own, kept in
// the attribute store, else inherited from its folder down from the installation's defaults) checked
// against the calling thread's effective identity.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "files/host_file.h"
#include "files/win_path.h"
#include "security/security_descriptor.h"

namespace winplat::files {

// The descriptor that rules p (an existing file or folder, or one about to be created as `is_dir`).
security::Descriptor effective_descriptor(const WinPath& p, bool is_dir);

// ERROR_SUCCESS or ERROR_ACCESS_DENIED: `access` (file-specific rights) on the existing p.
DWORD check_access(const WinPath& p, bool is_dir, ACCESS_MASK access);
// Adding a file or a folder to p's folder.
DWORD check_create(const WinPath& p, bool is_dir);
// Deleting or renaming p away: DELETE on it, or FILE_DELETE_CHILD on its folder.
DWORD check_delete(const WinPath& p, bool is_dir);

// The descriptor a SECURITY_ATTRIBUTES names: nullopt without one; ERROR_INVALID_SECURITY_DESCR in
// `error` for one that is not valid.
std::optional<security::Descriptor> given_descriptor(const SECURITY_ATTRIBUTES* sa, DWORD& error);
// Gives the new file or folder p its descriptor: the given one with a DACL, else what its folder passes
// on. Only what cannot be worked out again from the folders (a given descriptor, an ACE naming the
// creator, a folder with a descriptor of its own) is stored.
void assign_descriptor(const WinPath& p, const HostInfo& info, const std::optional<security::Descriptor>& given);

}  // namespace winplat::files
