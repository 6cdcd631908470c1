// Named events, mutexes and semaphores keep the descriptor they were created with: another account opens
// them only with rights it grants, and a handle does only what its rights allow.
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/security.h"
#include "testkit/strings.h"

namespace {

constexpr DWORD kSentinel = 0xDEAD;
constexpr DWORD kSyncModify = SYNCHRONIZE | EVENT_MODIFY_STATE;

class NamedSecurity : public testkit::MachineTest {
 protected:
  // Runs the child `body` as `account` and gives its exit code.
  static int run_as(const char* account, const char* body, const std::vector<std::string>& args = {}) {
    testkit::ScopedEnv user("ORBELL_USER", account);
    return testkit::run_child(body, args);
  }
};

using Attributes = testkit::SddlAttributes;

HANDLE create(const std::string& kind, SECURITY_ATTRIBUTES* sa, LPCWSTR name) {
  if (kind == "event") return CreateEventW(sa, TRUE, FALSE, name);
  if (kind == "mutex") return CreateMutexW(sa, FALSE, name);
  return CreateSemaphoreW(sa, 0, 5, name);
}

HANDLE open(const std::string& kind, DWORD access, LPCWSTR name) {
  if (kind == "event") return OpenEventW(access, FALSE, name);
  if (kind == "mutex") return OpenMutexW(access, FALSE, name);
  return OpenSemaphoreW(access, FALSE, name);
}

// args: kind, name, "open" with the access in hex, or "create" (the Create* call's own access).
// 0: opened; 5: ERROR_ACCESS_DENIED with no handle; 1: anything else.
TESTKIT_CHILD(open_named) {
  std::u16string name = testkit::u16(args.at(1));
  SetLastError(kSentinel);
  HANDLE h = args.at(2) == "create" ? create(args.at(0), nullptr, name.c_str())
                                    : open(args.at(0), std::stoul(args.at(3), nullptr, 16), name.c_str());
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED ? 5 : 1;
  if (args.at(2) == "create" && GetLastError() != ERROR_ALREADY_EXISTS) return 1;
  CloseHandle(h);
  return 0;
}

TEST_F(NamedSecurity, AnotherAccountOpensOnlyWithTheRightsTheDescriptorGrants) {
  struct Case {
    const char* kind;
    const char16_t* sddl;  // nullptr: the default of an object created without one
    const char* account;
    const char* how;  // "open" or "create"
    DWORD access;     // for "open"
    int result;       // 0 opened, 5 ERROR_ACCESS_DENIED
  } cases[] = {
      {"event", u"D:(A;;0x00100002;;;AU)", "Visitor", "open", kSyncModify, 0},
      {"event", u"D:(A;;0x00100002;;;AU)", "Visitor", "open", SYNCHRONIZE, 0},
      {"event", u"D:(A;;0x00100002;;;AU)", "Visitor", "open", EVENT_ALL_ACCESS, 5},
      {"event", u"D:(A;;0x00100002;;;AU)", "Visitor", "open", GENERIC_READ, 5},
      {"event", u"D:(A;;0x00100002;;;AU)", "Visitor", "create", 0, 5},        // CreateEventW asks for all access
      {"event", u"D:(A;;0x00100002;;;AU)", "Guest", "open", SYNCHRONIZE, 5},  // not an authenticated user
      {"event", u"D:(A;;GA;;;WD)", "Visitor", "create", 0, 0},
      {"event", nullptr, "Visitor", "open", SYNCHRONIZE, 5},
      {"event", nullptr, "Visitor", "create", 0, 5},
      {"event", nullptr, "SYSTEM", "open", EVENT_ALL_ACCESS, 0},
      {"event", nullptr, "Administrator", "open", EVENT_ALL_ACCESS, 0},
      {"event", nullptr, "User", "create", 0, 0},  // the creator's account in another process
      {"mutex", nullptr, "Visitor", "open", SYNCHRONIZE, 5},
      {"mutex", nullptr, "SYSTEM", "create", 0, 0},
      {"mutex", u"D:(A;;GX;;;WD)", "Visitor", "open", SYNCHRONIZE, 0},  // generic execute: synchronize
      {"mutex", u"D:(A;;GX;;;WD)", "Visitor", "open", MUTEX_ALL_ACCESS, 5},
      {"semaphore", u"D:(A;;GX;;;WD)", "Visitor", "open", SYNCHRONIZE, 0},
      {"semaphore", u"D:(A;;GX;;;WD)", "Visitor", "open", SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, 5},
      {"semaphore", nullptr, "Visitor", "open", SYNCHRONIZE, 5},
      {"semaphore", nullptr, "SYSTEM", "open", SEMAPHORE_ALL_ACCESS, 0},
  };
  for (const auto& c : cases) {
    std::string label = std::string(c.kind) + " " + (c.sddl ? testkit::u8(c.sddl) : "default") + " " + c.account + " " +
                        c.how + " " + std::to_string(c.access);
    Attributes sa(c.sddl);
    ASSERT_TRUE(!c.sddl || sa.get()) << label;
    HANDLE h = create(c.kind, sa.get(), u"Global\\Orbell.Guarded");
    ASSERT_NE(h, nullptr) << label;
    char access[16];
    std::snprintf(access, sizeof access, "%lx", static_cast<unsigned long>(c.access));
    EXPECT_EQ(run_as(c.account, "open_named", {c.kind, "Global\\Orbell.Guarded", c.how, access}), c.result) << label;
    CloseHandle(h);
  }
}

// A handle does what its rights allow and nothing more, whoever holds it.
TEST_F(NamedSecurity, AHandleKeepsTheRightsItWasOpenedWith) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"Orbell.Rights");
  ASSERT_NE(event, nullptr);
  HANDLE wait_only = OpenEventW(SYNCHRONIZE, FALSE, u"Orbell.Rights");
  HANDLE modify_only = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Orbell.Rights");
  HANDLE most = OpenEventW(MAXIMUM_ALLOWED, FALSE, u"Orbell.Rights");
  ASSERT_TRUE(wait_only && modify_only && most);

  SetLastError(kSentinel);
  EXPECT_FALSE(SetEvent(wait_only));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  SetLastError(kSentinel);
  EXPECT_FALSE(ResetEvent(wait_only));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(WaitForSingleObject(wait_only, 0), DWORD{WAIT_TIMEOUT}) << "nothing was set";

  EXPECT_TRUE(SetEvent(modify_only));
  SetLastError(kSentinel);
  EXPECT_EQ(WaitForSingleObject(modify_only, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  HANDLE pair[] = {event, modify_only};
  EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED);
  SetLastError(kSentinel);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &modify_only, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(WaitForSingleObject(wait_only, 0), WAIT_OBJECT_0);

  // A duplicate has the rights of its source.
  HANDLE copy = nullptr;
  ASSERT_TRUE(
      DuplicateHandle(GetCurrentProcess(), wait_only, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_FALSE(SetEvent(copy));
  EXPECT_TRUE(ResetEvent(most));
  EXPECT_EQ(WaitForSingleObject(most, 0), DWORD{WAIT_TIMEOUT});
  for (HANDLE h : {copy, most, modify_only, wait_only, event}) CloseHandle(h);

  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 2, u"Orbell.Rights.Count");
  HANDLE waiter = OpenSemaphoreW(SYNCHRONIZE, FALSE, u"Orbell.Rights.Count");
  ASSERT_TRUE(semaphore && waiter);
  SetLastError(kSentinel);
  EXPECT_FALSE(ReleaseSemaphore(waiter, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
  EXPECT_EQ(WaitForSingleObject(waiter, 0), WAIT_OBJECT_0);
  CloseHandle(waiter);
  CloseHandle(semaphore);
}

// What another account opened with exactly the granted rights works as those rights say.
TESTKIT_CHILD(signal_default_named) {
  HANDLE h = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, u"Global\\Orbell.Signal");
  if (!h) return 1;
  int code = SetEvent(h) && WaitForSingleObject(h, 0) == WAIT_OBJECT_0 ? 0 : 2;
  CloseHandle(h);
  return code;
}

TEST_F(NamedSecurity, AnotherAccountSignalsWithTheRightsItWasGranted) {
  Attributes sa(u"D:(A;;0x00100002;;;AU)");
  HANDLE event = CreateEventW(sa.get(), TRUE, FALSE, u"Global\\Orbell.Signal");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(run_as("Visitor", "signal_default_named"), 0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

}  // namespace
