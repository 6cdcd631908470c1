/*
 * Switches the calling thread to the account a job belongs to and builds the security descriptor
 * for files made under that account. The owner's name comes from the port record or the spooler,
 * is matched to a logged-on session, and that session's token is put on the thread. The descriptor
 * reads the thread's account at the moment of the call, so it has to be built while the
 * ActAsFileUser object is alive. Its destructor puts the earlier token back.
 */
#include "langmon/job_user.h"

#include <sddl.h>
#include <winspool.h>
#include <wtsapi32.h>

#include <vector>

#include "common/scoped_handles.h"

namespace {

std::u16string CurrentUserName() {
  WCHAR name[257] = {};
  DWORD n = 257;
  if (!GetUserNameW(name, &n)) return {};
  return name;
}

// An empty first name matches nothing, so a failed name lookup or a session without a user is
// never taken for the owner.
bool SameAccount(const std::u16string& a, const std::u16string& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::u16string SidTextOf(const std::u16string& account) {
  BYTE sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD sidSize = sizeof sid;
  WCHAR domain[256] = {};
  DWORD domainChars = 256;
  SID_NAME_USE use{};
  if (!LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, domain, &domainChars, &use)) return {};
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return {};
  std::u16string result = text;
  LocalFree(text);
  return result;
}

// The session id at which `owner` is logged on; false when none is.
bool FindOwnerSession(const std::u16string& owner, DWORD* sessionId) {
  PWTS_SESSION_INFOW sessions = nullptr;
  DWORD count = 0;
  if (!WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) return false;
  bool found = false;
  for (DWORD i = 0; i < count && !found; ++i) {
    LPWSTR user = nullptr;
    DWORD bytes = 0;
    if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, sessions[i].SessionId, WTSUserName, &user, &bytes))
      continue;
    if (SameAccount(user, owner)) {
      *sessionId = sessions[i].SessionId;
      found = true;
    }
    WTSFreeMemory(user);
  }
  WTSFreeMemory(sessions);
  return found;
}

}  // namespace

std::u16string UserFileDescriptor() {
  std::u16string sid = SidTextOf(CurrentUserName());
  if (sid.empty()) return {};
  return u"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;" + sid + u")";
}

FileAttributes::FileAttributes(const std::u16string& sddl) {
  // If the conversion fails the pointer stays null, and get() then returns null instead of an
  // attributes structure without a descriptor.
  if (!sddl.empty())
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sa_.lpSecurityDescriptor,
                                                         nullptr);
}

FileAttributes::~FileAttributes() {
  if (sa_.lpSecurityDescriptor) LocalFree(sa_.lpSecurityDescriptor);
}

std::u16string JobOwnerName(LM_PORT_RECORD* port) {
  if (port->JobOwner[0]) return std::u16string(port->JobOwner, std::char_traits<char16_t>::length(port->JobOwner));
  if (!port->Printer || !port->JobId) return {};
  DWORD needed = 0;
  // Asks only for the size; the buffer must also hold the strings that pUserName and the other
  // members point to.
  GetJobW(port->Printer, port->JobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(port->Printer, port->JobId, 1, buffer.data(), needed, &needed)) return {};
  auto* job = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  return job->pUserName ? std::u16string(job->pUserName) : std::u16string();
}

ActAsFileUser::ActAsFileUser(LM_PORT_RECORD* port) {
  if (!port->JobId) {  // a request's file: the thread acts for the request's caller
    ok_ = true;
    return;
  }
  std::u16string owner = JobOwnerName(port);
  if (owner.empty()) return;
  // TakeOn runs only when the thread is not the owner yet; otherwise changed_ stays false and the
  // destructor leaves the thread alone.
  ok_ = SameAccount(CurrentUserName(), owner) || TakeOn(owner);
}

bool ActAsFileUser::TakeOn(const std::u16string& owner) {
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_ALL_ACCESS, TRUE, &previous_)) previous_ = nullptr;
  // Set before the token is dropped, so the destructor restores the thread even when the rest of
  // this method fails.
  changed_ = true;
  RevertToSelf();  // the service's own account may take its users' tokens
  DWORD session = 0;
  HANDLE token = nullptr;
  bool taken = FindOwnerSession(owner, &session) && WTSQueryUserToken(session, &token);
  if (taken) {
    // The name is checked again on the thread itself, because the session may have changed users
    // since it was listed. The impersonation outlasts the closed handle.
    taken = ImpersonateLoggedOnUser(token) && SameAccount(CurrentUserName(), owner);
    CloseHandle(token);
  }
  return taken;
}

ActAsFileUser::~ActAsFileUser() {
  if (!changed_) return;
  // Kept across the restore, so the caller still sees the error of its own file call.
  DWORD error = GetLastError();
  RevertToSelf();
  if (previous_) {
    SetThreadToken(nullptr, previous_);
    CloseHandle(previous_);
  }
  SetLastError(error);
}
