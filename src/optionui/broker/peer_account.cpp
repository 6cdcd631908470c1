#include "peer_account.h"

#include <sddl.h>

#include <vector>

namespace broker {

std::u16string ProcessAccount(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  HANDLE token = nullptr;
  BOOL opened = OpenProcessToken(process, TOKEN_QUERY, &token);
  CloseHandle(process);
  if (!opened) return {};
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed ? needed : 1);
  std::u16string account;
  LPWSTR text = nullptr;
  if (needed && GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed) &&
      ConvertSidToStringSidW(reinterpret_cast<PTOKEN_USER>(buffer.data())->User.Sid, &text)) {
    account = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return account;
}

}  // namespace broker
