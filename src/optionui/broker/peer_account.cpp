#include "peer_account.h"

#include <sddl.h>

#include <vector>

#include "common/scoped_handles.h"

namespace broker {

std::u16string ProcessAccount(DWORD processId) {
  ScopedHandle token;
  {
    ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return {};
    HANDLE opened = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &opened)) return {};
    token.reset(opened);
  }
  DWORD needed = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  std::u16string account;
  ScopedLocal<WCHAR> text;
  if (needed && GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed) &&
      ConvertSidToStringSidW(reinterpret_cast<PTOKEN_USER>(buffer.data())->User.Sid, text.put()))
    account = text.get();
  return account;
}

}  // namespace broker
