// The service manager without running programs: configuration in the registry, names, access,
// enumeration, deletion and the errors of each call.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <set>

#include "svc_fixture.h"
#include "testkit/child.h"
#include "testkit/strings.h"

namespace svctest {
namespace {

using testkit::u16;

constexpr const char16_t* kServicesKey = u"SYSTEM\\CurrentControlSet\\Services\\";

std::optional<DWORD> reg_dword(const std::u16string& service, LPCWSTR value) {
  DWORD data = 0, size = sizeof data;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, (kServicesKey + service).c_str(), value, RRF_RT_REG_DWORD, nullptr, &data,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return data;
}

// REG_SZ / REG_EXPAND_SZ / REG_MULTI_SZ data as stored, terminators included.
std::optional<std::u16string> reg_text(const std::u16string& service, LPCWSTR value, DWORD* type = nullptr) {
  WCHAR data[512];
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, (kServicesKey + service).c_str(), value, RRF_RT_ANY | RRF_NOEXPAND, type, data,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::u16string(data, size / sizeof(WCHAR));
}

bool key_exists(const std::u16string& service) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kServicesKey + service).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

TEST_F(ServiceTest, CreateWritesTheConfigurationToTheRegistry) {
  ASSERT_NE(create(u"Alpha"), nullptr) << GetLastError();
  EXPECT_EQ(reg_dword(u"Alpha", u"Type"), SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(reg_dword(u"Alpha", u"Start"), SERVICE_DEMAND_START);
  EXPECT_EQ(reg_dword(u"Alpha", u"ErrorControl"), SERVICE_ERROR_NORMAL);
  DWORD type = 0;
  EXPECT_EQ(reg_text(u"Alpha", u"ImagePath", &type), u"\"C:\\svc\\service_probe.exe\" normal" + std::u16string(1, 0));
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(reg_text(u"Alpha", u"DisplayName"), std::u16string(u"Alpha display") + u'\0');
  EXPECT_EQ(reg_text(u"Alpha", u"ObjectName"), std::u16string(u"LocalSystem") + u'\0');

  SC_HANDLE again = OpenServiceW(manager_, u"ALPHA", SERVICE_QUERY_CONFIG);  // names compare without case
  ASSERT_NE(again, nullptr) << GetLastError();
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceConfigW(again, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_GT(needed, sizeof(QUERY_SERVICE_CONFIGW));
  std::vector<uint64_t> buffer(needed / 8 + 1);
  auto* config = reinterpret_cast<LPQUERY_SERVICE_CONFIGW>(buffer.data());
  ASSERT_TRUE(QueryServiceConfigW(again, config, needed, &needed)) << GetLastError();
  EXPECT_EQ(config->dwServiceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(config->dwStartType, SERVICE_DEMAND_START);
  EXPECT_EQ(std::u16string(config->lpBinaryPathName), u"\"C:\\svc\\service_probe.exe\" normal");
  EXPECT_EQ(std::u16string(config->lpServiceStartName), u"LocalSystem");
  EXPECT_EQ(std::u16string(config->lpDisplayName), u"Alpha display");
  EXPECT_EQ(config->lpDependencies[0], 0);
  EXPECT_TRUE(CloseServiceHandle(again));
}

TEST_F(ServiceTest, CallsFailWithTheDocumentedErrors) {
  ASSERT_NE(create(u"Alpha"), nullptr);
  auto create_with = [&](LPCWSTR name, LPCWSTR display, DWORD type, DWORD start, LPCWSTR image) {
    SC_HANDLE h = CreateServiceW(manager_, name, display, SERVICE_ALL_ACCESS, type, start, SERVICE_ERROR_NORMAL, image,
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    DWORD error = GetLastError();
    if (h) CloseServiceHandle(h);
    return h ? ERROR_SUCCESS : error;
  };
  const DWORD own = SERVICE_WIN32_OWN_PROCESS, demand = SERVICE_DEMAND_START;
  struct Case {
    const char* what;
    DWORD got, expected;
  } cases[] = {
      {"existing name", create_with(u"alpha", u"Other", own, demand, u"x.exe"), ERROR_SERVICE_EXISTS},
      {"display name taken", create_with(u"Beta", u"Alpha display", own, demand, u"x.exe"),
       ERROR_DUPLICATE_SERVICE_NAME},
      {"backslash in name", create_with(u"A\\B", nullptr, own, demand, u"x.exe"), ERROR_INVALID_NAME},
      {"empty name", create_with(u"", nullptr, own, demand, u"x.exe"), ERROR_INVALID_NAME},
      {"no program", create_with(u"Gamma", nullptr, own, demand, nullptr), ERROR_INVALID_PARAMETER},
      {"bad type", create_with(u"Gamma", nullptr, 0x40, demand, u"x.exe"), ERROR_INVALID_PARAMETER},
      {"boot start for a program", create_with(u"Gamma", nullptr, own, SERVICE_BOOT_START, u"x.exe"),
       ERROR_INVALID_PARAMETER},
      {"bad start type", create_with(u"Gamma", nullptr, own, 5, u"x.exe"), ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  EXPECT_EQ(OpenServiceW(manager_, u"Unknown", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  SC_HANDLE service = OpenServiceW(manager_, u"Alpha", SERVICE_QUERY_STATUS);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(OpenServiceW(service, u"Alpha", SERVICE_QUERY_STATUS), nullptr);  // not a manager handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(service)));  // not a kernel handle
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_FALSE(CloseServiceHandle(service));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenSCManagerW(u"\\\\ELSEWHERE", nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  EXPECT_EQ(OpenSCManagerW(nullptr, u"OtherDatabase", SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DATABASE_DOES_NOT_EXIST));
}

TEST_F(ServiceTest, StatusOfAStoppedServiceAndItsErrors) {
  SC_HANDLE service = create(u"Alpha");
  ASSERT_NE(service, nullptr);
  SERVICE_STATUS_PROCESS s{};
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), 35, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 36u);
  EXPECT_FALSE(
      QueryServiceStatusEx(service, static_cast<SC_STATUS_TYPE>(1), reinterpret_cast<LPBYTE>(&s), 36, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  ASSERT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&s), 36, &needed));
  EXPECT_EQ(s.dwServiceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(s.dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(s.dwProcessId, 0u);

  SERVICE_STATUS st{};
  st.dwCurrentState = 0xDEAD;
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(st.dwCurrentState, SERVICE_STOPPED);  // the status comes back with this error
  EXPECT_FALSE(ControlService(service, 0x50, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  winplat::FailNext("StartServiceW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(StartServiceW(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(status_of(service).dwCurrentState, SERVICE_STOPPED);
}

TEST_F(ServiceTest, ChangeConfig2SetsDescriptionPrivilegesAndSidType) {
  SC_HANDLE service = create(u"Alpha");
  ASSERT_NE(service, nullptr);
  WCHAR description[] = u"Keeps the labels coming";
  SERVICE_DESCRIPTIONW d{description};
  ASSERT_TRUE(ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &d)) << GetLastError();
  WCHAR privileges[] = u"SeImpersonatePrivilege\0SeChangeNotifyPrivilege\0";
  SERVICE_REQUIRED_PRIVILEGES_INFOW p{privileges};
  ASSERT_TRUE(ChangeServiceConfig2W(service, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, &p)) << GetLastError();
  SERVICE_SID_INFO sid{SERVICE_SID_TYPE_UNRESTRICTED};
  ASSERT_TRUE(ChangeServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, &sid)) << GetLastError();

  EXPECT_EQ(reg_text(u"Alpha", u"Description"), std::u16string(description) + u'\0');
  DWORD type = 0;
  EXPECT_EQ(reg_text(u"Alpha", u"RequiredPrivileges", &type),
            std::u16string(privileges, sizeof privileges / sizeof(WCHAR)));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(reg_dword(u"Alpha", u"ServiceSidType"), SERVICE_SID_TYPE_UNRESTRICTED);

  alignas(8) BYTE buffer[512];
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, buffer, 8, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof(SERVICE_DESCRIPTIONW) + sizeof description);
  ASSERT_TRUE(QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, buffer, sizeof buffer, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<SERVICE_DESCRIPTIONW*>(buffer)->lpDescription), description);
  ASSERT_TRUE(QueryServiceConfig2W(service, SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO, buffer, sizeof buffer, &needed));
  EXPECT_EQ(needed, sizeof(SERVICE_REQUIRED_PRIVILEGES_INFOW) + sizeof privileges);
  EXPECT_EQ(std::u16string(reinterpret_cast<SERVICE_REQUIRED_PRIVILEGES_INFOW*>(buffer)->pmszRequiredPrivileges,
                           sizeof privileges / sizeof(WCHAR)),
            std::u16string(privileges, sizeof privileges / sizeof(WCHAR)));
  ASSERT_TRUE(QueryServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, buffer, sizeof buffer, &needed));
  EXPECT_EQ(reinterpret_cast<SERVICE_SID_INFO*>(buffer)->dwServiceSidType, SERVICE_SID_TYPE_UNRESTRICTED);

  SERVICE_SID_INFO bad{2};
  EXPECT_FALSE(ChangeServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, &bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ChangeServiceConfig2W(service, 99, &sid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));

  winplat::FailNext("ChangeServiceConfig2W", ERROR_ACCESS_DENIED);
  SERVICE_SID_INFO none{SERVICE_SID_TYPE_NONE};
  EXPECT_FALSE(ChangeServiceConfig2W(service, SERVICE_CONFIG_SERVICE_SID_INFO, &none));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(reg_dword(u"Alpha", u"ServiceSidType"), SERVICE_SID_TYPE_UNRESTRICTED);  // unchanged

  WCHAR empty[] = u"";
  SERVICE_DESCRIPTIONW clear{empty};
  ASSERT_TRUE(ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &clear));
  EXPECT_EQ(reg_text(u"Alpha", u"Description"), std::nullopt);
}

struct Entry {
  std::u16string name, display;
  DWORD state;
};

// Entries of a buffer EnumServicesStatusW or EnumDependentServicesW filled.
std::vector<Entry> entries_of(const void* buffer, DWORD count) {
  std::vector<Entry> out;
  auto* e = static_cast<const ENUM_SERVICE_STATUSW*>(buffer);
  for (DWORD i = 0; i < count; ++i)
    out.push_back({e[i].lpServiceName, e[i].lpDisplayName, e[i].ServiceStatus.dwCurrentState});
  return out;
}

TEST_F(ServiceTest, EnumerationResumesWhereASmallBufferStopped) {
  for (auto* name : {u"Charlie", u"alpha", u"Bravo"}) ASSERT_NE(create(name), nullptr);
  DWORD needed = 0, returned = 99, resume = 0;
  EXPECT_FALSE(
      EnumServicesStatusW(manager_, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &returned, &resume));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(returned, 0u);
  // Each entry: the record and both names with their terminators.
  DWORD all = 3 * sizeof(ENUM_SERVICE_STATUSW) + 2 * (6 + 14 + 6 + 14 + 8 + 16);
  EXPECT_EQ(needed, all);

  // Room for one entry at a time (the longest).
  alignas(8) BYTE buffer[sizeof(ENUM_SERVICE_STATUSW) + 2 * (8 + 16)];
  std::vector<std::u16string> names;
  resume = 0;
  for (int call = 0; call < 3; ++call) {
    BOOL done = EnumServicesStatusW(manager_, SERVICE_WIN32, SERVICE_STATE_ALL,
                                    reinterpret_cast<LPENUM_SERVICE_STATUSW>(buffer), sizeof buffer, &needed, &returned,
                                    &resume);
    ASSERT_EQ(returned, 1u) << "call " << call;
    auto got = entries_of(buffer, returned);
    names.push_back(got[0].name);
    EXPECT_EQ(got[0].display, got[0].name + u" display");
    EXPECT_EQ(got[0].state, SERVICE_STOPPED);
    if (call < 2) {
      EXPECT_FALSE(done);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
      EXPECT_EQ(resume, static_cast<DWORD>(call + 1));
      EXPECT_GT(needed, 0u);
    } else {
      EXPECT_TRUE(done) << GetLastError();
      EXPECT_EQ(resume, 0u);
    }
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"alpha", u"Bravo", u"Charlie"}));  // sorted without case

  EXPECT_TRUE(EnumServicesStatusW(manager_, SERVICE_WIN32, SERVICE_ACTIVE,
                                  reinterpret_cast<LPENUM_SERVICE_STATUSW>(buffer), sizeof buffer, &needed, &returned,
                                  nullptr));
  EXPECT_EQ(returned, 0u);
  EXPECT_FALSE(EnumServicesStatusW(manager_, SERVICE_WIN32, 0, nullptr, 0, &needed, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ServiceTest, DependentsAreListedInStopOrder) {
  ASSERT_NE(create(u"Base"), nullptr);
  auto dependent = [&](LPCWSTR name, const std::u16string& on) {
    std::u16string deps = on + std::u16string(2, u'\0');
    SC_HANDLE h =
        CreateServiceW(manager_, name, nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                       SERVICE_ERROR_NORMAL, kProbe, nullptr, nullptr, deps.c_str(), nullptr, nullptr);
    ASSERT_NE(h, nullptr) << GetLastError();
    CloseServiceHandle(h);
  };
  dependent(u"Middle", u"Base");
  dependent(u"Top", u"Middle");
  EXPECT_EQ(reg_text(u"Middle", u"DependOnService"), std::u16string(u"Base") + u'\0' + u'\0');

  SC_HANDLE base = OpenServiceW(manager_, u"Base", SERVICE_ENUMERATE_DEPENDENTS);
  ASSERT_NE(base, nullptr);
  DWORD needed = 0, returned = 99;
  EXPECT_FALSE(EnumDependentServicesW(base, SERVICE_STATE_ALL, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(needed, 2 * sizeof(ENUM_SERVICE_STATUSW) + 2 * (7 + 7 + 4 + 4));
  std::vector<uint64_t> buffer(needed / 8 + 1);
  ASSERT_TRUE(EnumDependentServicesW(base, SERVICE_STATE_ALL, reinterpret_cast<LPENUM_SERVICE_STATUSW>(buffer.data()),
                                     needed, &needed, &returned));
  auto got = entries_of(buffer.data(), returned);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, u"Top");  // stopped first
  EXPECT_EQ(got[1].name, u"Middle");
  EXPECT_TRUE(EnumDependentServicesW(base, SERVICE_ACTIVE, nullptr, 0, &needed, &returned));
  EXPECT_EQ(returned, 0u);
  CloseServiceHandle(base);
}

TEST_F(ServiceTest, OnlyAdministratorsMayChangeServices) {
  ASSERT_NE(create(u"Alpha"), nullptr);
  winplat::SetMachineSetting("machine", "User", "Guest");
  EXPECT_EQ(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
  ASSERT_NE(manager, nullptr) << GetLastError();
  SC_HANDLE created =
      CreateServiceW(manager, u"Beta", nullptr, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                     SERVICE_ERROR_NORMAL, kProbe, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  struct Case {
    DWORD access;
    bool granted;
  } cases[] = {{SERVICE_START, false},         {SERVICE_STOP, false},       {DELETE, false},
               {SERVICE_CHANGE_CONFIG, false}, {SERVICE_ALL_ACCESS, false}, {GENERIC_EXECUTE, false},
               {SERVICE_QUERY_STATUS, true},   {GENERIC_READ, true},        {SERVICE_INTERROGATE, true}};
  for (const auto& c : cases) {
    SC_HANDLE h = OpenServiceW(manager, u"Alpha", c.access);
    EXPECT_EQ(h != nullptr, c.granted) << std::hex << c.access;
    if (h) {
      CloseServiceHandle(h);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
  }
  SC_HANDLE query = OpenServiceW(manager, u"Alpha", SERVICE_QUERY_STATUS);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(status_of(query).dwCurrentState, SERVICE_STOPPED);
  EXPECT_FALSE(StartServiceW(query, 0, nullptr));  // the handle lacks the right
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseServiceHandle(query);
  CloseServiceHandle(manager);
  winplat::SetMachineSetting("machine", "User", "User");
}

TEST_F(ServiceTest, DeletionCompletesWhenTheLastHandleCloses) {
  SC_HANDLE first = create(u"Alpha");
  ASSERT_NE(first, nullptr);
  SC_HANDLE second = OpenServiceW(manager_, u"Alpha", SERVICE_ALL_ACCESS);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(DeleteService(first)) << GetLastError();
  EXPECT_EQ(reg_dword(u"Alpha", u"DeleteFlag"), 1u);
  EXPECT_FALSE(DeleteService(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_EQ(create(u"Alpha"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_FALSE(StartServiceW(second, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));

  EXPECT_TRUE(CloseServiceHandle(first));
  SC_HANDLE third = OpenServiceW(manager_, u"Alpha", SERVICE_QUERY_STATUS);  // still there: `second` is open
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(CloseServiceHandle(third));
  EXPECT_TRUE(key_exists(u"Alpha"));
  EXPECT_TRUE(CloseServiceHandle(second));
  EXPECT_EQ(OpenServiceW(manager_, u"Alpha", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_FALSE(key_exists(u"Alpha"));
  EXPECT_NE(create(u"Alpha"), nullptr) << GetLastError();  // the name is free again
}

// Holds a handle to service args[0] until the event "Global\svctest.release" is set, then ends without
// closing it.
TESTKIT_CHILD(hold_service_handle) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, u16(args[0]).c_str(), SERVICE_QUERY_STATUS) : nullptr;
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, u"Global\\svctest.held");
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\svctest.release");
  if (!service) return 10;
  SetEvent(held);
  return WaitForSingleObject(release, 60000) == WAIT_OBJECT_0 ? 0 : 11;
}

TEST_F(ServiceTest, AHandleInAnotherProcessKeepsADeletedServiceUntilThatProcessEnds) {
  SC_HANDLE service = create(u"Alpha");
  ASSERT_NE(service, nullptr);
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, u"Global\\svctest.held");
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, u"Global\\svctest.release");
  auto child = testkit::start_child("hold_service_handle", {"Alpha"});
  ASSERT_EQ(WaitForSingleObject(held, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  ASSERT_TRUE(DeleteService(service));
  ASSERT_TRUE(CloseServiceHandle(service));
  SC_HANDLE probe = OpenServiceW(manager_, u"Alpha", SERVICE_QUERY_STATUS);
  EXPECT_NE(probe, nullptr) << "the other process's handle keeps it";
  if (probe) CloseServiceHandle(probe);
  SetEvent(release);
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(OpenServiceW(manager_, u"Alpha", SERVICE_QUERY_STATUS), nullptr);  // its handles ended with it
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  CloseHandle(held);
  CloseHandle(release);
}

TEST_F(ServiceTest, ProgramSideCallsOutsideTheManagerFail) {
  WCHAR name[] = u"Probe";
  SERVICE_TABLE_ENTRYW table[] = {{name, [](DWORD, LPWSTR*) {}}, {nullptr, nullptr}};
  EXPECT_FALSE(StartServiceCtrlDispatcherW(table));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FAILED_SERVICE_CONTROLLER_CONNECT));
  SERVICE_STATUS s{SERVICE_WIN32_OWN_PROCESS, SERVICE_RUNNING, 0, 0, 0, 0, 0};
  EXPECT_FALSE(SetServiceStatus(reinterpret_cast<SERVICE_STATUS_HANDLE>(0x1234), &s));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
}  // namespace svctest
