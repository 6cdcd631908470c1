// Network connections: only this machine is on the simulated network.
#include <gtest/gtest.h>
#include <windows.h>
#include <winnetwk.h>
#include <winplat/control.h>

#include <string>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

class WNetTest : public testkit::MachineTest {};

TEST_F(WNetTest, ThisMachineConnectsAndOthersAreUnreachable) {
  winplat::SetMachineSetting("machine", "ComputerName", "LABELHOST");
  struct Case {
    const char* remote;
    DWORD add;
    DWORD cancel;
  } cases[] = {
      {"\\\\LABELHOST", NO_ERROR, NO_ERROR},
      {"\\\\labelhost\\IPC$", NO_ERROR, NO_ERROR},
      {"\\\\.", NO_ERROR, NO_ERROR},
      {"\\\\OTHERHOST\\IPC$", ERROR_BAD_NETPATH, ERROR_NOT_CONNECTED},
      {"IPC$", ERROR_BAD_NET_NAME, ERROR_NOT_CONNECTED},
  };
  for (const auto& c : cases) {
    std::u16string remote = testkit::u16(c.remote);
    NETRESOURCEW resource{};
    resource.dwType = RESOURCETYPE_ANY;
    resource.lpRemoteName = remote.data();
    EXPECT_EQ(WNetAddConnection2W(&resource, u"", u"", 0), c.add) << c.remote;
    EXPECT_EQ(WNetCancelConnection2W(remote.c_str(), 0, TRUE), c.cancel) << c.remote;
  }
  EXPECT_EQ(WNetAddConnection2W(nullptr, nullptr, nullptr, 0), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
