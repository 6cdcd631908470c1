// The security of named events, mutexes and semaphores: the descriptor an object keeps from its
// creation, and the rights a handle gets when another open finds the object.
#pragma once
#include <windows.h>

#include <span>
#include <vector>

#include "kernel/shared_layout.h"
#include "security/sid.h"

namespace winplat::kernel::object_security {

// `desired` with the kind's generic rights mapped (MAXIMUM_ALLOWED kept).
ACCESS_MASK map_desired(shared::Kind kind, ACCESS_MASK desired);
// The rights of a handle to a new object: what was asked for, every right for MAXIMUM_ALLOWED.
ACCESS_MASK creator_access(shared::Kind kind, ACCESS_MASK desired);

// The self-relative descriptor a new named object keeps: the caller's, or the default of an object
// created without one (full access for the creator, SYSTEM and Administrators, none for anybody else).
// ERROR_INVALID_SECURITY_DESCR for a descriptor that is not valid or too large to keep.
DWORD object_descriptor(const SECURITY_ATTRIBUTES* attributes, std::vector<BYTE>& out);

// The SIDs of the calling thread's identity (taken before the region's lock, which allows no other).
std::vector<security::Sid> caller_sids();
// The rights `caller` gets on an existing object for `desired`; ERROR_ACCESS_DENIED when the descriptor
// does not grant all of them.
DWORD check_open(std::span<const BYTE> descriptor, shared::Kind kind, ACCESS_MASK desired,
                 const std::vector<security::Sid>& caller, ACCESS_MASK& granted);

// Whether handle h (of the right kind) was opened with every right of `rights`.
bool handle_allows(HANDLE h, ACCESS_MASK rights);

}  // namespace winplat::kernel::object_security
