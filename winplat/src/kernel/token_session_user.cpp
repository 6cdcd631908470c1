// WTSQueryUserToken: the primary token of the user at a session, for the system account only.
#include <wtsapi32.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "kernel/token_thread.h"
#include "wts/session_table.h"

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI WTSQueryUserToken(ULONG SessionId, PHANDLE phToken) {
  return winplat::edge::call("WTSQueryUserToken", FALSE, [&]() -> BOOL {
    // Only the system account holds the privilege to act for the machine's users.
    if (!winplat::equal_nocase(winplat::from_utf8(kp::effective_identity().user), u"SYSTEM"))
      return k::fail(ERROR_PRIVILEGE_NOT_HELD);
    if (!phToken) return k::fail(ERROR_INVALID_PARAMETER);
    auto session = winplat::wts::find_session(SessionId);
    if (!session) return k::fail(ERROR_FILE_NOT_FOUND);
    if (session->user.empty()) return k::fail(ERROR_NO_TOKEN);
    std::string user = winplat::to_utf8(session->user);
    winplat::machine::Identity id{user, SessionId, winplat::machine::is_admin(user)};
    *phToken = winplat::handle_insert(std::make_shared<kp::TokenObject>(id, TOKEN_ALL_ACCESS));
    return TRUE;
  });
}
