// Who may open a pipe. Every caller is a process of this machine (no path leads here from another
// computer, and a client always says who it is, so nobody is anonymous); within the machine the
// pipe's security descriptor decides, as on Windows.
#pragma once
#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

namespace winplat::pipes {

// The self-relative descriptor a new pipe keeps: the caller's, or Windows' default for pipes (full
// control for LocalSystem, Administrators and the creator, read for Everyone and Anonymous).
// ERROR_INVALID_SECURITY_DESCR for a descriptor that is not valid or too large to keep.
DWORD pipe_descriptor(const SECURITY_ATTRIBUTES* attributes, std::string_view creator, std::vector<BYTE>& out);

// Whether the descriptor grants `account` every right of `access` (generic rights allowed).
bool may_open(std::span<const BYTE> descriptor, std::string_view account, DWORD access);

}  // namespace winplat::pipes
