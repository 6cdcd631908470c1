// Terminal sessions from machine.ini: enumeration, session information and the session of a process.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/ui_agent_control.h>
#include <wtsapi32.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

static_assert(WTSActive == 0 && WTSConnected == 1 && WTSDisconnected == 4 && WTSListen == 6 && WTSInit == 9);
static_assert(WTSSessionId == 4 && WTSUserName == 5 && WTSWinStationName == 6 && WTSDomainName == 7 &&
              WTSConnectState == 8 && WTSClientName == 10 && WTSClientProtocolType == 16);

namespace {

class SessionTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    buffers_before_ = winplat::LiveWtsBuffers();
  }
  void TearDown() override {
    EXPECT_EQ(winplat::LiveWtsBuffers(), buffers_before_) << "a WTS buffer was not freed";
    MachineTest::TearDown();
  }
  static void use_four_sessions() {
    winplat::SetMachineSetting("sessions", "0", "Services,Disconnected");
    winplat::SetMachineSetting("sessions", "3", "RDP-Tcp#1,Active,Guest,LAPTOP7");
    winplat::SetMachineSetting("sessions", "1", "Console,Active,User");
    winplat::SetMachineSetting("sessions", "2", "RDP-Tcp#0,Disconnected,Admin2");
    winplat::SetMachineSetting("sessions", "7", "Broken");  // no state: left out
  }

 private:
  size_t buffers_before_ = 0;
};

struct Listed {
  DWORD id;
  std::string station;
  WTS_CONNECTSTATE_CLASS state;
};

std::vector<Listed> enumerate_all() {
  PWTS_SESSION_INFOW info = nullptr;
  DWORD count = 0;
  EXPECT_TRUE(WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &info, &count));
  std::vector<Listed> out;
  for (DWORD i = 0; i < count; ++i) out.push_back({info[i].SessionId, u8(info[i].pWinStationName), info[i].State});
  WTSFreeMemory(info);
  return out;
}

}  // namespace

TEST_F(SessionTest, DefaultMachineHasServicesAndConsoleSessions) {
  auto sessions = enumerate_all();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].id, 0u);
  EXPECT_EQ(sessions[0].station, "Services");
  EXPECT_EQ(sessions[0].state, WTSDisconnected);
  EXPECT_EQ(sessions[1].id, 1u);
  EXPECT_EQ(sessions[1].station, "Console");
  EXPECT_EQ(sessions[1].state, WTSActive);
  EXPECT_EQ(WTSGetActiveConsoleSessionId(), 1u);
}

TEST_F(SessionTest, EnumerationFollowsMachineIniInIdOrder) {
  use_four_sessions();
  auto sessions = enumerate_all();
  ASSERT_EQ(sessions.size(), 4u);
  const Listed expected[] = {{0, "Services", WTSDisconnected},
                             {1, "Console", WTSActive},
                             {2, "RDP-Tcp#0", WTSDisconnected},
                             {3, "RDP-Tcp#1", WTSActive}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sessions[i].id, expected[i].id) << i;
    EXPECT_EQ(sessions[i].station, expected[i].station) << i;
    EXPECT_EQ(sessions[i].state, expected[i].state) << i;
  }
}

TEST_F(SessionTest, SessionInformationStringsAndNumbers) {
  use_four_sessions();
  struct Case {
    DWORD session;
    WTS_INFO_CLASS info;
    const char* text;  // nullptr: a number
    DWORD number;
    DWORD bytes;
  } cases[] = {
      {1, WTSUserName, "User", 0, 10},
      {1, WTSDomainName, "ORBELL-PC", 0, 20},
      {1, WTSWinStationName, "Console", 0, 16},
      {1, WTSClientName, "", 0, 2},
      {1, WTSConnectState, nullptr, WTSActive, 4},
      {1, WTSSessionId, nullptr, 1, 4},
      {1, WTSClientProtocolType, nullptr, 0, 2},
      {3, WTSUserName, "Guest", 0, 12},
      {3, WTSClientName, "LAPTOP7", 0, 16},
      {3, WTSClientProtocolType, nullptr, 2, 2},
      {0, WTSUserName, "", 0, 2},
      {0, WTSDomainName, "", 0, 2},
      {2, WTSConnectState, nullptr, WTSDisconnected, 4},
      {WTS_CURRENT_SESSION, WTSSessionId, nullptr, 1, 4},
  };
  for (const auto& c : cases) {
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    ASSERT_TRUE(WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, c.session, c.info, &buffer, &bytes))
        << c.session << "/" << c.info;
    EXPECT_EQ(bytes, c.bytes) << c.session << "/" << c.info;
    if (c.text) {
      EXPECT_EQ(u8(buffer), c.text) << c.session << "/" << c.info;
    } else {
      DWORD value = 0;
      std::memcpy(&value, buffer, bytes);
      EXPECT_EQ(value, c.number) << c.session << "/" << c.info;
    }
    WTSFreeMemory(buffer);
  }
}

TEST_F(SessionTest, BadCallsFailWithTheWindowsErrors) {
  PWTS_SESSION_INFOW info = nullptr;
  DWORD count = 0;
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  HANDLE other_server = reinterpret_cast<HANDLE>(0x1234);
  struct Case {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
  } cases[] = {
      {"enumerate another server", [&] { return WTSEnumerateSessionsW(other_server, 0, 1, &info, &count); },
       ERROR_INVALID_HANDLE},
      {"version 2", [&] { return WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 2, &info, &count); },
       ERROR_INVALID_PARAMETER},
      {"reserved 1", [&] { return WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 1, 1, &info, &count); },
       ERROR_INVALID_PARAMETER},
      {"no count", [&] { return WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &info, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"unknown session",
       [&] { return WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 9, WTSUserName, &buffer, &bytes); },
       ERROR_FILE_NOT_FOUND},
      {"class out of range",
       [&] {
         return WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 1, static_cast<WTS_INFO_CLASS>(99), &buffer,
                                            &bytes);
       },
       ERROR_INVALID_PARAMETER},
      {"no byte count",
       [&] { return WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, 1, WTSUserName, &buffer, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST_F(SessionTest, ProcessSessionsOfThisAndOtherProcesses) {
  DWORD session = 99;
  ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
  EXPECT_EQ(session, 1u);

  // A child started for session 2, as CreateProcessAsUserW would start it.
  std::filesystem::path started = root() / "child-started";
  std::filesystem::path release = root() / "release-child";
  ::setenv("ORBELL_SESSION", "2", 1);
  auto child = testkit::start_child("wait_for_release", {started.string(), release.string()});
  ::unsetenv("ORBELL_SESSION");
  // Until the child runs its own program, its process still shows the parent's start-up environment.
  for (int i = 0; i < 1000 && !std::filesystem::exists(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  session = 99;
  EXPECT_TRUE(ProcessIdToSessionId(static_cast<DWORD>(child.pid), &session));
  EXPECT_EQ(session, 2u);
  std::ofstream(release).put('x');
  EXPECT_EQ(child.wait(), 0);

  EXPECT_FALSE(ProcessIdToSessionId(0x7FFFFFF0u, &session));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ProcessIdToSessionId(GetCurrentProcessId(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TESTKIT_CHILD(wait_for_release) {
  std::ofstream(args.at(0)).put('x');
  // Bounded: a parent that failed before releasing the child does not leave it behind.
  for (int i = 0; i < 1000 && !std::filesystem::exists(args.at(1)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return 0;
}
