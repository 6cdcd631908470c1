// Who a thread is, as every consumer of a caller's identity sees it: the process's account, or the
// account a thread impersonates (at impersonation level; an identification token changes nothing),
// until RevertToSelf.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/pipes_control.h>
#include <winplat/process_control.h>
#include <winplat/spool_control.h>
#include <winspool.h>
#include <winsvc.h>

#include <functional>
#include <string>

#include "token_test_util.h"
#include "testkit/machine_test.h"
#include "testkit/spool.h"
#include "testkit/strings.h"

namespace {

using testkit::u16;
using testkit::u8;

constexpr char16_t kPrinter[] = u"Label Printer";
constexpr char16_t kPipe[] = u"\\\\.\\pipe\\Orbell.Identity";
constexpr char16_t kSecret[] = u"C:\\ProgramData\\secret.txt";
constexpr char16_t kHklmKey[] = u"SOFTWARE\\Orbell Identity";

std::string user_name() {
  WCHAR name[64] = {};
  DWORD size = 64;
  if (!GetUserNameW(name, &size)) return "<failed " + std::to_string(GetLastError()) + ">";
  return u8(name);
}

// Makes the calling thread act as `account` through ImpersonateLoggedOnUser.
bool impersonate(const char* account, DWORD session) {
  HANDLE t = winplat::CreateSessionToken(account, session);
  BOOL ok = ImpersonateLoggedOnUser(t);
  CloseHandle(t);
  return ok;
}

// Gives the calling thread an identification-level token of `account` through SetThreadToken.
bool identify_as(const char* account, DWORD session) {
  HANDLE primary = winplat::CreateSessionToken(account, session), dup = nullptr;
  BOOL ok = DuplicateTokenEx(primary, MAXIMUM_ALLOWED, nullptr, SecurityIdentification, TokenImpersonation, &dup) &&
            SetThreadToken(nullptr, dup);
  CloseHandle(dup);
  CloseHandle(primary);
  return ok;
}

class EffectiveIdentityTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(testkit::create_test_printer(kPrinter, u"Test Label Driver", u"FILE:"), kPrinter);
    // SYSTEM may change it, users may read it; nobody else may do anything.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;SY)(A;;FR;;;BU)", SDDL_REVISION_1,
                                                                     &sa.lpSecurityDescriptor, nullptr));
    HANDLE f = CreateFileW(kSecret, GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    LocalFree(sa.lpSecurityDescriptor);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
  }
};

// The access a CreateFileW of the secret file got: "ok" or the error.
std::string open_secret(DWORD access) {
  SetLastError(0xDEAD);
  HANDLE f = CreateFileW(kSecret, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::to_string(GetLastError());
  CloseHandle(f);
  return "ok";
}

std::string create_hklm_key() {
  HKEY k = nullptr;
  LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kHklmKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
  if (rc != ERROR_SUCCESS) return std::to_string(rc);
  RegCloseKey(k);
  return "ok";
}

// Where HKEY_CURRENT_USER\Software\Orbell Identity lands: the SID of the HKEY_USERS hive holding it.
std::string hkcu_owner(const std::vector<std::string>& candidates) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbell Identity", 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                      nullptr) != ERROR_SUCCESS)
    return "<create failed>";
  RegCloseKey(k);
  std::string found;
  for (const auto& sid : candidates) {
    if (RegOpenKeyExW(HKEY_USERS, u16(sid + "\\Software\\Orbell Identity").c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
      continue;
    RegCloseKey(k);
    RegDeleteKeyW(HKEY_USERS, u16(sid + "\\Software\\Orbell Identity").c_str());
    found += sid;
  }
  return found;
}

// Whether the service manager lets this thread add services.
std::string open_scm_for_create() {
  SetLastError(0xDEAD);
  SC_HANDLE scm = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  if (!scm) return std::to_string(GetLastError());
  CloseServiceHandle(scm);
  return "ok";
}

// The owner of a job this thread starts.
std::string job_owner(HANDLE printer) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"identity"), nullptr, nullptr};
  DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));
  if (!id) return "<StartDocPrinter failed " + std::to_string(GetLastError()) + ">";
  EndDocPrinter(printer);
  for (const auto& job : winplat::SpoolJobs(kPrinter))
    if (job.id == id) return u8(job.user);
  return "<no job>";
}

std::string pause_job(HANDLE printer, DWORD job) {
  SetLastError(0xDEAD);
  if (!SetJobW(printer, job, 0, nullptr, JOB_CONTROL_PAUSE)) return std::to_string(GetLastError());
  SetJobW(printer, job, 0, nullptr, JOB_CONTROL_RESUME);
  return "ok";
}

TEST_F(EffectiveIdentityTest, EveryConsumerSeesTheThreadsEffectiveIdentity) {
  const std::string user_sid = token_test::account_sid("User"), guest_sid = token_test::account_sid("Guest");
  const std::string system_sid = "S-1-5-18";
  const std::string denied = std::to_string(ERROR_ACCESS_DENIED);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"process"), nullptr, nullptr};
  const DWORD process_job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));  // owned by "User"
  ASSERT_NE(process_job, 0u);
  ASSERT_TRUE(EndDocPrinter(printer));
  SECURITY_ATTRIBUTES pipe_sa{sizeof pipe_sa, nullptr, FALSE};
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;GRGW;;;WD)", SDDL_REVISION_1,
                                                                   &pipe_sa.lpSecurityDescriptor, nullptr));

  struct Row {
    const char* as;
    std::function<bool()> become;
    std::string user, hkcu_sid, hklm, read, write, job_pause, scm;
  } rows[] = {
      // The process runs as "User", an administrator (machine.ini).
      {"process", [] { return true; }, "User", user_sid, "ok", "ok", denied, "ok", "ok"},
      {"impersonating Guest", [] { return impersonate("Guest", 1); }, "Guest", guest_sid, denied, denied, denied,
       denied, denied},
      {"impersonating SYSTEM", [] { return impersonate("SYSTEM", 0); }, "SYSTEM", system_sid, "ok", "ok", "ok", "ok",
       "ok"},
      // An identification token names a client; the thread still acts as its process.
      {"identifying SYSTEM", [] { return identify_as("SYSTEM", 0); }, "User", user_sid, "ok", "ok", denied, "ok", "ok"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.as);
    HANDLE server =
        CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 512, 512, 0, &pipe_sa);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(r.become());
    EXPECT_EQ(user_name(), r.user);
    EXPECT_EQ(hkcu_owner({user_sid, guest_sid, system_sid}), r.hkcu_sid);
    EXPECT_EQ(create_hklm_key(), r.hklm);
    EXPECT_EQ(open_secret(GENERIC_READ), r.read);
    EXPECT_EQ(open_secret(GENERIC_WRITE), r.write);
    EXPECT_EQ(job_owner(printer), r.user);
    EXPECT_EQ(pause_job(printer, process_job), r.job_pause);
    EXPECT_EQ(open_scm_for_create(), r.scm);
    HANDLE client = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
    // RevertToSelf gives the thread its process's identity back.
    ASSERT_TRUE(RevertToSelf());
    EXPECT_EQ(user_name(), "User");
    EXPECT_EQ(open_secret(GENERIC_READ), "ok");
    // The server sees the connecting thread's identity, and acts as it when it impersonates its client.
    EXPECT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    auto peer = winplat::PipeClientIdentity(server);
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->account, r.user);
    ASSERT_TRUE(ImpersonateNamedPipeClient(server));
    EXPECT_EQ(user_name(), r.user);
    ASSERT_TRUE(RevertToSelf());
    CloseHandle(client);
    CloseHandle(server);
  }
  LocalFree(pipe_sa.lpSecurityDescriptor);
  ClosePrinter(printer);
}

}  // namespace
