// Windows command lines: how the C run-time splits one into arguments, how an argument is quoted to
// survive that, and which program names CreateProcessW tries for the first token.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat::kernel::processes {

// argv as the C run-time builds it: the program name up to the next quote (quoted) or white space;
// then arguments split at spaces and tabs outside quotes, 2n backslashes before a quote giving n and a
// quote that opens or closes, 2n+1 giving n and a literal quote, "" inside quotes a literal quote.
WINPLAT_EXPORT std::vector<std::u16string> split_command_line(std::u16string_view line);
// The argument, quoted only where it needs to be, so that split_command_line gives it back.
WINPLAT_EXPORT std::u16string quote_argument(std::u16string_view argument);
// The names CreateProcessW tries for the program: the quoted first token, or for an unquoted one each
// run of text up to a space or tab, shortest first ("C:\Program Files\x" tries "C:\Program" first).
std::vector<std::u16string> program_candidates(std::u16string_view line);

}  // namespace winplat::kernel::processes
