// New tokens from a token: DuplicateTokenEx, DuplicateToken, and SetTokenInformation's session change.
#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/token_thread.h"

namespace winplat::kernel::processes {
namespace {

bool valid_level(SECURITY_IMPERSONATION_LEVEL level) {
  return level >= SecurityAnonymous && level <= SecurityDelegation;
}

// An identification or anonymous token cannot be raised: not to a primary token, not to a higher level.
bool may_raise(const TokenObject& source, TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level) {
  if (source.type() == TokenPrimary || source.level() >= SecurityImpersonation) return true;
  return type == TokenImpersonation && level <= source.level();
}

BOOL duplicate(HANDLE existing, DWORD access, SECURITY_IMPERSONATION_LEVEL level, TOKEN_TYPE type, PHANDLE out) {
  auto source = token_of(existing);
  if (!source) return fail(ERROR_INVALID_HANDLE);
  if (!source->allows(TOKEN_DUPLICATE)) return fail(ERROR_ACCESS_DENIED);
  if (!out || (type != TokenPrimary && type != TokenImpersonation) || !valid_level(level))
    return fail(ERROR_INVALID_PARAMETER);
  if (!may_raise(*source, type, level)) return fail(ERROR_BAD_IMPERSONATION_LEVEL);
  DWORD rights = access & MAXIMUM_ALLOWED ? TOKEN_ALL_ACCESS : access & TOKEN_ALL_ACCESS;
  if (!rights) rights = source->access();
  *out = handle_insert(std::make_shared<TokenObject>(source->identity(), rights, type,
                                                     type == TokenImpersonation ? level : SecurityAnonymous));
  return TRUE;
}

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI DuplicateTokenEx(HANDLE hExistingToken, DWORD dwDesiredAccess, LPSECURITY_ATTRIBUTES,
                                        SECURITY_IMPERSONATION_LEVEL ImpersonationLevel, TOKEN_TYPE TokenType,
                                        PHANDLE phNewToken) {
  return winplat::edge::call("DuplicateTokenEx", 
      FALSE, [&] { return kp::duplicate(hExistingToken, dwDesiredAccess, ImpersonationLevel, TokenType, phNewToken); });
}

WINBASEAPI BOOL WINAPI DuplicateToken(HANDLE ExistingTokenHandle, SECURITY_IMPERSONATION_LEVEL ImpersonationLevel,
                                      PHANDLE DuplicateTokenHandle) {
  return winplat::edge::call("DuplicateToken", FALSE, [&] {
    return kp::duplicate(ExistingTokenHandle, TOKEN_IMPERSONATE | TOKEN_QUERY, ImpersonationLevel, TokenImpersonation,
                         DuplicateTokenHandle);
  });
}

WINBASEAPI BOOL WINAPI SetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength) {
  return winplat::edge::call("SetTokenInformation", FALSE, [&]() -> BOOL {
    auto token = kp::token_of(TokenHandle);
    if (!token) return k::fail(ERROR_INVALID_HANDLE);
    if (TokenInformationClass != TokenSessionId)
      return k::fail(TokenInformationClass > 0 && TokenInformationClass < MaxTokenInfoClass ? ERROR_NOT_SUPPORTED
                                                                                            : ERROR_INVALID_PARAMETER);
    if (!token->allows(TOKEN_ADJUST_SESSIONID)) return k::fail(ERROR_ACCESS_DENIED);
    if (!TokenInformation) return k::fail(ERROR_NOACCESS);
    if (TokenInformationLength != sizeof(DWORD)) return k::fail(ERROR_BAD_LENGTH);
    if (!kp::effective_identity().admin) return k::fail(ERROR_PRIVILEGE_NOT_HELD);
    token->set_session(*static_cast<const DWORD*>(TokenInformation));
    return TRUE;
  });
}
