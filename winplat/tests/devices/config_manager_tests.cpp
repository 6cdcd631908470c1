// The configuration manager: parents and instance ids of the devices SetupAPI lists.
#include <cfgmgr32.h>
#include <gtest/gtest.h>
#include <setupapi.h>
#include <windows.h>
#include <winplat/devices_control.h>

#include <string>

#include "testkit/machine_test.h"

namespace {

// Checks CM_Get_Parent_Ex and CM_Get_Device_ID_ExW against a small tree: a USB device with a
// printer below it. SetUp plugs both nodes and lists them through SetupAPI, because the
// configuration manager calls take the DEVINST numbers that such a list hands out. The tests then
// climb from the printer to the root, pass in bad arguments, and read an instance id into buffers
// just around its exact length.
class ConfigManagerTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::DeviceNode usb;
    usb.instance_id = u"USB\\VID_0000&PID_3100\\SERIAL42";
    usb.setup_class = u"USB";
    winplat::DeviceNode printer;
    printer.instance_id = u"USBPRINT\\MODEL_A\\7&1";
    printer.parent = usb.instance_id;
    ASSERT_TRUE(winplat::AddDeviceNode(usb));
    ASSERT_TRUE(winplat::AddDeviceNode(printer));
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    SP_DEVINFO_DATA data{sizeof(data), {}, 0, 0};
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
    // The list follows the order in which the nodes were added, so index 0 is the USB device and
    // index 1 the printer. Both numbers stay usable after the list is destroyed below.
    usb_ = data.DevInst;
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &data));
    printer_ = data.DevInst;
    ASSERT_TRUE(SetupDiDestroyDeviceInfoList(set));
  }

  static std::u16string Id(DEVINST devinst) {
    WCHAR id[MAX_DEVICE_ID_LEN + 1] = {};
    EXPECT_EQ(CM_Get_Device_ID_ExW(devinst, id, MAX_DEVICE_ID_LEN + 1, 0, nullptr), CR_SUCCESS);
    return id;
  }

  DEVINST usb_ = 0, printer_ = 0;
};

TEST_F(ConfigManagerTest, ParentsLeadToTheRoot) {
  DEVINST parent = 0;
  ASSERT_EQ(CM_Get_Parent_Ex(&parent, printer_, 0, nullptr), CR_SUCCESS);
  EXPECT_EQ(parent, usb_);
  ASSERT_EQ(CM_Get_Parent_Ex(&parent, usb_, 0, nullptr), CR_SUCCESS);
  EXPECT_EQ(Id(parent), u"HTREE\\ROOT\\0");
  DEVINST root = parent;
  // A nonzero start value shows that the failing call itself clears the output to 0.
  parent = 77;
  EXPECT_EQ(CM_Get_Parent_Ex(&parent, root, 0, nullptr), CR_NO_SUCH_DEVNODE);
  EXPECT_EQ(parent, 0u);
}

TEST_F(ConfigManagerTest, ParentRefusals) {
  DEVINST parent = 0;
  EXPECT_EQ(CM_Get_Parent_Ex(nullptr, printer_, 0, nullptr), CR_INVALID_POINTER);
  EXPECT_EQ(CM_Get_Parent_Ex(&parent, printer_, 1, nullptr), CR_INVALID_FLAG);
  EXPECT_EQ(CM_Get_Parent_Ex(&parent, 0, 0, nullptr), CR_INVALID_DEVNODE);
  EXPECT_EQ(CM_Get_Parent_Ex(&parent, 0x7FFFFF, 0, nullptr), CR_INVALID_DEVNODE);
  // Removing the USB device takes the printer with it. Its number was handed out once, so the
  // answer is "no such node", not the "invalid" given for 0 and 0x7FFFFF.
  ASSERT_TRUE(winplat::RemoveDeviceNode(u"USB\\VID_0000&PID_3100\\SERIAL42"));  // unplugged after listing
  EXPECT_EQ(CM_Get_Parent_Ex(&parent, printer_, 0, nullptr), CR_NO_SUCH_DEVNODE);
}

TEST_F(ConfigManagerTest, DeviceIdAtTheBufferSizes) {
  const std::u16string id = u"USB\\VID_0000&PID_3100\\SERIAL42";  // 30 characters
  ASSERT_EQ(id.size(), 30u);
  // Lengths count characters: 29 is too short and writes nothing, 30 holds the id without a
  // terminator, 31 has room for the NUL as well.
  struct Case {
    ULONG length;
    CONFIGRET result;
    bool terminated;
  } cases[] = {{29, CR_BUFFER_SMALL, false}, {30, CR_SUCCESS, false}, {31, CR_SUCCESS, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string buffer(40, u'#');
    EXPECT_EQ(CM_Get_Device_ID_ExW(usb_, buffer.data(), c.length, 0, nullptr), c.result);
    if (c.result != CR_SUCCESS) {
      EXPECT_EQ(buffer, std::u16string(40, u'#'));
      continue;
    }
    EXPECT_EQ(buffer.substr(0, 30), id);
    EXPECT_EQ(buffer[30], c.terminated ? u'\0' : u'#');
    EXPECT_EQ(buffer[31], u'#');
  }
  WCHAR small[4];
  EXPECT_EQ(CM_Get_Device_ID_ExW(usb_, nullptr, 40, 0, nullptr), CR_INVALID_POINTER);
  // Four characters could not hold the id either, so this and the next call show that flags and
  // device number are checked before the size.
  EXPECT_EQ(CM_Get_Device_ID_ExW(usb_, small, 4, 2, nullptr), CR_INVALID_FLAG);
  EXPECT_EQ(CM_Get_Device_ID_ExW(0, small, 4, 0, nullptr), CR_INVALID_DEVNODE);
}

}  // namespace
