// Pipe paths and the host files behind them. A pipe is known by its key: the part after "\pipe\",
// folded to upper case because Windows compares pipe names without case. Keys become file names
// only through file_stem, which encodes every byte outside [A-Z0-9] and hashes long names, so no
// name can reach outside the machine's run folder or overflow a socket address.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace winplat::pipes {

// Longest pipe name (the part after "\pipe\"), as Windows documents for the whole name.
inline constexpr size_t kMaxNameChars = 256;

// CreateNamedPipe's form "\\.\pipe\NAME" (forward slashes read as backslashes); ERROR_INVALID_NAME
// for anything else, an empty or a too long NAME.
DWORD parse_server_path(std::u16string_view path, std::u16string& key);
// The forms a client opens: "\\.\pipe\NAME" and "\\<this computer>\pipe\NAME"; ERROR_BAD_NETPATH for
// another computer, ERROR_INVALID_NAME for a malformed path.
DWORD parse_client_path(std::u16string_view path, std::u16string& key);

// The file name stem of a key: "n_" + the upper-case UTF-8 bytes with every byte outside [A-Z0-9]
// written as %XX, or "h_" + a 128-bit hash in lower-case hex when that would exceed 48 characters.
std::string file_stem(std::u16string_view key);

}  // namespace winplat::pipes
