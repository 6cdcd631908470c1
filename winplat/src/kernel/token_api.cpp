// OpenProcessToken and GetTokenInformation.
#include <winplat/process_control.h>

#include <cstring>
#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "kernel/process_objects.h"
#include "kernel/process_token.h"
#include "security/sid.h"

namespace winplat::kernel::processes {
namespace {

constexpr DWORD kTokenRights = TOKEN_ALL_ACCESS | MAXIMUM_ALLOWED;

machine::Identity identity_of(const ProcessObject& process) {
  if (process.key() == self_key()) return machine::identity();
  machine::Identity id;
  if (auto info = find(process.map(), process.key())) {
    id.user = info->user;
    id.session = info->session;
  }
  id.admin = machine::is_admin(id.user);
  return id;
}

struct Information {
  std::vector<BYTE> bytes;
  bool variable_size = false;  // a short buffer is ERROR_INSUFFICIENT_BUFFER, else ERROR_BAD_LENGTH
  DWORD error = ERROR_SUCCESS;
};

Information dword_information(DWORD value) {
  Information info;
  info.bytes.resize(sizeof(DWORD));
  std::memcpy(info.bytes.data(), &value, sizeof(DWORD));
  return info;
}

// TOKEN_USER and the SID after it; the pointer is fixed up once the bytes are in the caller's buffer.
Information user_information(const machine::Identity& id) {
  Information info;
  info.variable_size = true;
  auto sid = security::parse_sid_string(from_utf8(machine::user_sid(id.user)));
  if (!sid) return {{}, true, ERROR_INVALID_SID};
  info.bytes.resize(sizeof(TOKEN_USER) + sid->size());
  sid->write(info.bytes.data() + sizeof(TOKEN_USER));
  return info;
}

Information information_of(const TokenObject& token, TOKEN_INFORMATION_CLASS cls) {
  const machine::Identity id = token.identity();
  switch (cls) {
    case TokenUser:
      return user_information(id);
    case TokenSessionId:
      return dword_information(id.session);
    case TokenElevation:
      return dword_information(id.admin ? 1 : 0);
    case TokenElevationType:
      return dword_information(id.admin ? TokenElevationTypeFull : TokenElevationTypeDefault);
    case TokenType:
      return dword_information(token.type());
    case TokenImpersonationLevel:
      if (token.type() != TokenImpersonation) return {{}, false, ERROR_INVALID_PARAMETER};
      return dword_information(token.level());
    default:
      break;
  }
  Information info;
  info.error = cls > 0 && cls < MaxTokenInfoClass ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER;
  return info;
}

}  // namespace

std::shared_ptr<TokenObject> token_of(HANDLE h) { return handle_as<TokenObject>(h); }

}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle) {
  return winplat::edge::call("OpenProcessToken", FALSE, [&]() -> BOOL {
    auto process = kp::resolve_process(ProcessHandle);
    if (!process) return k::fail(ERROR_INVALID_HANDLE);
    if (!process->allows(PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION))
      return k::fail(ERROR_ACCESS_DENIED);
    if (!TokenHandle) return k::fail(ERROR_NOACCESS);
    DWORD access = (DesiredAccess & MAXIMUM_ALLOWED) ? TOKEN_ALL_ACCESS : (DesiredAccess & kp::kTokenRights);
    *TokenHandle = winplat::handle_insert(std::make_shared<kp::TokenObject>(kp::identity_of(*process), access));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength) {
  return winplat::edge::call("GetTokenInformation", FALSE, [&]() -> BOOL {
    auto token = kp::token_of(TokenHandle);
    if (!token) return k::fail(ERROR_INVALID_HANDLE);
    if (!token->allows(TOKEN_QUERY)) return k::fail(ERROR_ACCESS_DENIED);
    if (!ReturnLength) return k::fail(ERROR_NOACCESS);
    auto info = kp::information_of(*token, TokenInformationClass);
    if (info.error) return k::fail(info.error);
    auto size = static_cast<DWORD>(info.bytes.size());
    *ReturnLength = size;
    if (TokenInformationLength < size || !TokenInformation)
      return k::fail(info.variable_size ? ERROR_INSUFFICIENT_BUFFER : ERROR_BAD_LENGTH);
    std::memcpy(TokenInformation, info.bytes.data(), size);
    if (TokenInformationClass == TokenUser) {
      auto* user = static_cast<TOKEN_USER*>(TokenInformation);
      user->User.Sid = static_cast<BYTE*>(TokenInformation) + sizeof(TOKEN_USER);
      user->User.Attributes = 0;
    }
    return TRUE;
  });
}

namespace winplat {
HANDLE CreateSessionToken(std::string_view user, DWORD session) {
  return edge::call("CreateSessionToken", nullptr, [&]() -> HANDLE {
    machine::Identity id{std::string(user), session, machine::is_admin(user)};
    return handle_insert(std::make_shared<kp::TokenObject>(std::move(id), TOKEN_ALL_ACCESS));
  });
}
}  // namespace winplat
