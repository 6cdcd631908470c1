// Named events, mutexes and semaphores within a process: sharing by name, ERROR_ALREADY_EXISTS,
// type clashes, namespaces and bad names.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/kernel_control.h>

#include <cstdlib>

#include <string>

#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

class NamedObjectTest : public testkit::MachineTest {};

constexpr DWORD kJunk = 0xDEAD;

using Create = HANDLE (*)(LPCWSTR name);
HANDLE create_event(LPCWSTR n) { return CreateEventW(nullptr, TRUE, FALSE, n); }
HANDLE create_mutex(LPCWSTR n) { return CreateMutexW(nullptr, FALSE, n); }
HANDLE create_semaphore(LPCWSTR n) { return CreateSemaphoreW(nullptr, 0, 5, n); }
HANDLE open_event(LPCWSTR n) { return OpenEventW(EVENT_ALL_ACCESS, FALSE, n); }
HANDLE open_mutex(LPCWSTR n) { return OpenMutexW(MUTEX_ALL_ACCESS, FALSE, n); }
HANDLE open_semaphore(LPCWSTR n) { return OpenSemaphoreW(SEMAPHORE_ALL_ACCESS, FALSE, n); }

struct Kind {
  const char* label;
  Create create;
  Create open;
} kKinds[] = {
    {"event", create_event, open_event},
    {"mutex", create_mutex, open_mutex},
    {"semaphore", create_semaphore, open_semaphore},
};

TEST_F(NamedObjectTest, SameNameAndTypeGivesTheExistingObject) {
  for (const auto& k : kKinds) {
    SetLastError(kJunk);
    HANDLE first = k.create(u"Orbell.Shared");
    ASSERT_NE(first, nullptr) << k.label;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << k.label;
    HANDLE second = k.create(u"Orbell.Shared");
    ASSERT_NE(second, nullptr) << k.label;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << k.label;
    HANDLE opened = k.open(u"Orbell.Shared");
    EXPECT_NE(opened, nullptr) << k.label;
    EXPECT_EQ(winplat::NamedObjectCount(), 1u) << k.label;
    for (HANDLE h : {first, second, opened}) CloseHandle(h);
    // The name goes with the last handle.
    SetLastError(0);
    EXPECT_EQ(k.open(u"Orbell.Shared"), nullptr) << k.label;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << k.label;
    EXPECT_EQ(winplat::NamedObjectCount(), 0u) << k.label;
  }
}

TEST_F(NamedObjectTest, HandlesOfOneNameShareState) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"Orbell.Ready");
  HANDLE b = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, u"Orbell.Ready");
  EXPECT_TRUE(SetEvent(b));
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  // Creation arguments of an existing object are ignored: still manual reset, still set.
  HANDLE c = CreateEventW(nullptr, FALSE, FALSE, u"Orbell.Ready");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);
  for (HANDLE h : {a, b, c}) CloseHandle(h);
}

TEST_F(NamedObjectTest, ExistingMutexIgnoresInitialOwner) {
  HANDLE m = CreateMutexW(nullptr, TRUE, u"Orbell.Lock");
  HANDLE other = kernel_test::start([] {
    HANDLE again = CreateMutexW(nullptr, TRUE, u"Orbell.Lock");
    DWORD exists = GetLastError();
    BOOL released = ReleaseMutex(again);
    DWORD error = GetLastError();
    CloseHandle(again);
    return exists == ERROR_ALREADY_EXISTS && !released && error == ERROR_NOT_OWNER ? 0u : 1u;
  });
  EXPECT_EQ(kernel_test::join(other), 0u);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST_F(NamedObjectTest, NameHeldByAnotherTypeFails) {
  for (const auto& holder : kKinds) {
    HANDLE held = holder.create(u"Orbell.Taken");
    for (const auto& k : kKinds) {
      if (&k == &holder) continue;
      SetLastError(0);
      EXPECT_EQ(k.create(u"Orbell.Taken"), nullptr) << holder.label << " vs " << k.label;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << holder.label << " vs " << k.label;
      SetLastError(0);
      EXPECT_EQ(k.open(u"Orbell.Taken"), nullptr) << holder.label << " vs " << k.label;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << holder.label << " vs " << k.label;
    }
    CloseHandle(held);
  }
}

TEST_F(NamedObjectTest, NamesAreCaseSensitiveAndNamespacesDistinct) {
  HANDLE local = CreateEventW(nullptr, TRUE, FALSE, u"Local\\Orbell.Space");
  HANDLE global = CreateEventW(nullptr, TRUE, FALSE, u"Global\\Orbell.Space");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "Global\\ is a namespace of its own";
  SetEvent(local);
  struct Case {
    const char16_t* name;
    bool finds_local;
  } cases[] = {
      {u"Orbell.Space", true},          // no prefix: the session namespace, as Local\ is
      {u"Local\\Orbell.Space", true},
      {u"Global\\Orbell.Space", false},
      {u"orbell.space", false},
  };
  for (const auto& c : cases) {
    HANDLE h = OpenEventW(SYNCHRONIZE, FALSE, c.name);
    if (!h) {
      EXPECT_FALSE(c.finds_local);
      continue;
    }
    EXPECT_EQ(WaitForSingleObject(h, 0) == WAIT_OBJECT_0, c.finds_local);
    CloseHandle(h);
  }
  CloseHandle(local);
  CloseHandle(global);
}

TEST_F(NamedObjectTest, BadNames) {
  std::u16string long_name(MAX_PATH + 1, u'x');
  struct Case {
    std::u16string name;
    DWORD error;
  } cases[] = {
      {u"Orbell\\Sub", ERROR_PATH_NOT_FOUND},
      {u"Local\\A\\B", ERROR_PATH_NOT_FOUND},
      {long_name, ERROR_FILENAME_EXCED_RANGE},
  };
  for (const auto& c : cases) {
    for (const auto& k : kKinds) {
      SetLastError(0);
      EXPECT_EQ(k.create(c.name.c_str()), nullptr) << k.label;
      EXPECT_EQ(GetLastError(), c.error) << k.label;
    }
  }
  SetLastError(0);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(NamedObjectTest, AnsiFormsNameTheSameObjects) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, "Orbell.Ansi.Event");
  HANDLE m = CreateMutexA(nullptr, FALSE, "Orbell.Ansi.Mutex");
  HANDLE s = CreateSemaphoreA(nullptr, 1, 1, "Orbell.Ansi.Semaphore");
  HANDLE oe = OpenEventW(SYNCHRONIZE, FALSE, u"Orbell.Ansi.Event");
  HANDLE om = OpenMutexW(SYNCHRONIZE, FALSE, u"Orbell.Ansi.Mutex");
  HANDLE os = OpenSemaphoreW(SYNCHRONIZE, FALSE, u"Orbell.Ansi.Semaphore");
  EXPECT_NE(oe, nullptr);
  EXPECT_NE(om, nullptr);
  EXPECT_NE(os, nullptr);
  EXPECT_EQ(WaitForSingleObject(oe, 0), WAIT_OBJECT_0);
  for (HANDLE h : {e, m, s, oe, om, os}) CloseHandle(h);
}

}  // namespace

namespace {

// Services run in session 0, whose local namespace is the global one.
TEST_F(NamedObjectTest, SessionZeroLocalNamesAreGlobal) {
  if (std::getenv("ORBELL_SESSION")) GTEST_SKIP() << "session fixed by the environment";
  winplat::SetMachineSetting("machine", "Session", "0");
  HANDLE global = CreateEventW(nullptr, TRUE, FALSE, u"Global\\Orbell.Service");
  HANDLE local = CreateEventW(nullptr, TRUE, FALSE, u"Local\\Orbell.Service");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE bare = OpenEventW(SYNCHRONIZE, FALSE, u"Orbell.Service");
  EXPECT_NE(bare, nullptr);
  for (HANDLE h : {global, local, bare}) CloseHandle(h);
}

}  // namespace
