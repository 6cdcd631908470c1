#include "peer_account.h"

#include <sddl.h>
#include <wtsapi32.h>

#include <vector>

#include "common/scoped_handles.h"

namespace broker {
namespace {

constexpr DWORD kPathChars = 1024;

std::u16string SidText(PSID sid) {
  ScopedLocal<WCHAR> text;
  if (!ConvertSidToStringSidW(sid, text.put())) return {};
  return text.get();
}

std::u16string ImagePath(HANDLE process) {
  std::vector<WCHAR> path(kPathChars);
  DWORD chars = kPathChars;
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &chars)) return {};
  return std::u16string(path.data(), chars);
}

}  // namespace

std::u16string ProcessAccount(HANDLE process) {
  HANDLE opened = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &opened)) return {};
  ScopedHandle token(opened);
  DWORD needed = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed)) return {};
  return SidText(reinterpret_cast<PTOKEN_USER>(buffer.data())->User.Sid);
}

std::u16string ProcessAccount(DWORD processId) {
  ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  return process ? ProcessAccount(process.get()) : std::u16string();
}

std::u16string NamedAccount(const std::u16string& name) {
  DWORD sidBytes = 0, domainChars = 0;
  SID_NAME_USE use = SidTypeUnknown;
  LookupAccountNameW(nullptr, name.c_str(), nullptr, &sidBytes, nullptr, &domainChars, &use);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || sidBytes == 0) return {};
  std::vector<BYTE> sid(sidBytes);
  std::vector<WCHAR> domain(domainChars + 1);
  if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sidBytes, domain.data(), &domainChars, &use)) return {};
  return SidText(sid.data());
}

std::u16string SessionAccount(DWORD session) {
  LPWSTR text = nullptr;
  DWORD bytes = 0;
  if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, WTSUserName, &text, &bytes)) return {};
  std::u16string user = text ? text : u"";
  WTSFreeMemory(text);
  return user.empty() ? std::u16string() : NamedAccount(user);
}

bool RunsThisProgram(HANDLE process) {
  WCHAR own[kPathChars] = {};
  DWORD n = GetModuleFileNameW(nullptr, own, kPathChars);
  if (n == 0 || n >= kPathChars) return false;
  std::u16string theirs = ImagePath(process);
  return !theirs.empty() && lstrcmpiW(theirs.c_str(), own) == 0;
}

}  // namespace broker
