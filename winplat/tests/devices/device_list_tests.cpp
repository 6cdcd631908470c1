// Setup classes and device information lists over the machine's device tree.
#include <gtest/gtest.h>
#include <setupapi.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/devices_control.h>

#include <cstring>
#include <string>
#include <vector>

#include "testkit/child.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

// Exercises SetupAPI device lists against a tree of four nodes: a USB device, the printer below
// it, an unplugged printer and a present SWD node. Nodes go in through winplat's control
// functions; a test then makes a list with SetupDiGetClassDevsW and either hands it to Listed,
// which reads and destroys it, or walks it by hand. TearDown compares the number of live lists
// with the count taken in SetUp, so a test that forgets to destroy one fails. The constant below
// is planted in last errors and output parameters to tell a written value from an untouched one.
constexpr DWORD kSentinel = 0xDEADBEEF;

// Builds a node for AddDeviceNode. The hardware ids are assigned even when the vector is empty, so
// a device that has no such property at all needs hardware_ids.reset() afterwards. An empty parent
// keeps the node out of the USB device's subtree.
winplat::DeviceNode Node(std::u16string id, std::u16string parent, std::u16string cls,
                         std::vector<std::u16string> ids, bool present = true) {
  winplat::DeviceNode n;
  n.instance_id = std::move(id);
  n.parent = std::move(parent);
  n.setup_class = std::move(cls);
  n.hardware_ids = std::move(ids);
  n.present = present;
  return n;
}

class DeviceListTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Taken before the test makes any list. TearDown compares with this baseline instead of zero,
    // so lists that were already alive do not count against the test.
    lists_before_ = winplat::LiveDeviceInfoLists();
    ASSERT_TRUE(winplat::AddDeviceNode(Node(u"USB\\VID_0000&PID_3100\\S1", u"", u"USB", {u"USB\\VID_0000&PID_3100"})));
    // The parent is the instance id of the node added just before. This link is what makes the
    // printer disappear when the USB device is removed.
    ASSERT_TRUE(winplat::AddDeviceNode(
        Node(u"USBPRINT\\MODEL_A\\7&1", u"USB\\VID_0000&PID_3100\\S1", u"PRINTER", {u"USBPRINT\\MODEL_A", u"MODEL_A"})));
    ASSERT_TRUE(winplat::AddDeviceNode(Node(u"USBPRINT\\MODEL_B\\7&2", u"", u"PRINTER", {u"USBPRINT\\MODEL_B"}, false)));
    ASSERT_TRUE(winplat::AddDeviceNode(Node(u"SWD\\PRINTENUM\\P3", u"", u"PRINTER", {u"PRINTENUM\\LocalPrintQueue"})));
  }
  void TearDown() override {
    EXPECT_EQ(winplat::LiveDeviceInfoLists(), lists_before_) << "a device list was not destroyed";
    MachineTest::TearDown();
  }

  // The instance ids of a list's devices, in enumeration order; the list is destroyed.
  static std::vector<std::u16string> Listed(HDEVINFO set) {
    std::vector<std::u16string> ids;
    SP_DEVINFO_DATA data{sizeof(data), {}, 0, 0};
    DWORD i = 0;
    for (; SetupDiEnumDeviceInfo(set, i, &data); ++i) {
      // One character more than the longest id leaves room for the NUL, which emplace_back needs
      // to find the end of the string.
      WCHAR id[MAX_DEVICE_ID_LEN + 1];
      EXPECT_EQ(CM_Get_Device_ID_ExW(data.DevInst, id, MAX_DEVICE_ID_LEN + 1, 0, nullptr), CR_SUCCESS);
      ids.emplace_back(id);
    }
    // Any failure ends the loop, so the error must confirm that the items ran out. A bad handle
    // would otherwise look like an empty list.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    return ids;
  }

  size_t lists_before_ = 0;
};

TEST_F(DeviceListTest, ClassGuidsFromNameAnswersTheClassWithTheSizeQuery) {
  GUID guid{};
  DWORD required = kSentinel;
  // The class name matches without regard to case: "printer" here and "PRINTER" below find the
  // same class.
  ASSERT_TRUE(SetupDiClassGuidsFromNameW(u"printer", &guid, 1, &required));
  EXPECT_EQ(required, 1u);
  EXPECT_EQ(guid, GUID_DEVCLASS_PRINTER);
  required = kSentinel;
  EXPECT_FALSE(SetupDiClassGuidsFromNameW(u"PRINTER", nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(required, 1u);
  required = kSentinel;
  // An unknown class is not a failure. The call succeeds with a count of 0, so a caller has to
  // look at the count before using the GUID.
  EXPECT_TRUE(SetupDiClassGuidsFromNameW(u"NoSuchClass", &guid, 1, &required));
  EXPECT_EQ(required, 0u);
}

TEST_F(DeviceListTest, ListsHoldTheClassInTreeOrderAndPresentLeavesOutUnplugged) {
  EXPECT_EQ(Listed(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT)),
            (std::vector<std::u16string>{u"USBPRINT\\MODEL_A\\7&1", u"SWD\\PRINTENUM\\P3"}));
  // Without DIGCF_PRESENT the unplugged MODEL_B appears too, at its place in the tree between the
  // other two.
  EXPECT_EQ(Listed(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, 0)),
            (std::vector<std::u16string>{u"USBPRINT\\MODEL_A\\7&1", u"USBPRINT\\MODEL_B\\7&2", u"SWD\\PRINTENUM\\P3"}));
  // The enumerator is compared with the first part of the instance id, ignoring case, so the SWD
  // node is left out. The unplugged printer stays in because presence was not asked for.
  EXPECT_EQ(Listed(SetupDiGetClassDevsW(nullptr, u"usbprint", nullptr, DIGCF_ALLCLASSES)),
            (std::vector<std::u16string>{u"USBPRINT\\MODEL_A\\7&1", u"USBPRINT\\MODEL_B\\7&2"}));
  // All four nodes qualify by class and one of them is unplugged, which leaves 3.
  EXPECT_EQ(Listed(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT)).size(), 3u);

  SetLastError(kSentinel);
  // With neither a class GUID nor DIGCF_ALLCLASSES nothing says which classes to list, so the call
  // is refused instead of returning an empty list.
  EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A list is a snapshot. The device added afterwards does not show up, and the removed one is still
// enumerated; Listed can even read its instance id, so a DEVINST goes on resolving to its id after
// the node has gone.
TEST_F(DeviceListTest, AListIsTheTreeWhenItWasMade) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_TRUE(winplat::AddDeviceNode(Node(u"USBPRINT\\MODEL_A\\7&9", u"", u"PRINTER", {u"USBPRINT\\MODEL_A"})));
  ASSERT_TRUE(winplat::RemoveDeviceNode(u"swd\\printenum\\p3"));
  EXPECT_EQ(Listed(set), (std::vector<std::u16string>{u"USBPRINT\\MODEL_A\\7&1", u"SWD\\PRINTENUM\\P3"}));
}

TEST_F(DeviceListTest, EnumAndDetailCheckTheRecordSize) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_NE(set, INVALID_HANDLE_VALUE);
  // One byte too small here, and one byte too large for the detail record below: cbSize has to
  // match exactly, not merely be big enough.
  SP_DEVINFO_DATA data{sizeof(data) - 1, {}, 0, 0};
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  data.cbSize = sizeof(data);
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 1, &data));
  EXPECT_EQ(data.ClassGuid, GUID_DEVCLASS_PRINTER);

  SP_DEVINFO_LIST_DETAIL_DATA_W detail;
  // The fill makes sure that the null machine handle and the empty machine name checked below were
  // written by the call and were not there by chance.
  std::memset(&detail, 0xCC, sizeof(detail));
  detail.cbSize = sizeof(detail) + 1;
  EXPECT_FALSE(SetupDiGetDeviceInfoListDetailW(set, &detail));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
  detail.cbSize = sizeof(detail);
  ASSERT_TRUE(SetupDiGetDeviceInfoListDetailW(set, &detail));
  EXPECT_EQ(detail.ClassGuid, GUID_DEVCLASS_PRINTER);
  EXPECT_EQ(detail.RemoteMachineHandle, nullptr);
  EXPECT_EQ(detail.RemoteMachineName[0], u'\0');

  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  // The handle is already closed. The planted error shows that ERROR_INVALID_HANDLE comes from
  // this second destroy and is not a leftover.
  SetLastError(kSentinel);
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DeviceListTest, HardwareIdsComeWithTheirSizeQuery) {
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA data{sizeof(data), {}, 0, 0};
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  // "USBPRINT\MODEL_A" (16) + NUL, "MODEL_A" (7) + NUL, the list's NUL: 26 characters, 52 bytes.
  constexpr DWORD kNeeded = 52;
  DWORD type = 0, required = kSentinel;
  // A null buffer of size 0 asks only for the size: the call fails, but still reports the 52 bytes
  // needed.
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, &type, nullptr, 0, &required));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(required, kNeeded);
  // Tries 51, 52 and 53 bytes. The required size is 52 each time, whether the call succeeds or
  // not.
  for (DWORD size : {kNeeded - 1, kNeeded, kNeeded + 1}) {
    SCOPED_TRACE(size);
    // The vector has 54 bytes, so even the size of 53 stays inside it, and the byte at index 52
    // can reveal a write past the data.
    std::vector<BYTE> buffer(kNeeded + 2, 0xCC);
    required = kSentinel;
    type = 0;
    BOOL ok = SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, &type, buffer.data(), size, &required);
    EXPECT_EQ(required, kNeeded);
    if (size < kNeeded) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
    std::u16string got(reinterpret_cast<const char16_t*>(buffer.data()), kNeeded / 2);
    // The length must be given because the text contains NULs; without it the string would end
    // after the first id. It adds up as 16 + 1 + 7 + 1 + 1 = 26.
    EXPECT_EQ(got, std::u16string(u"USBPRINT\\MODEL_A\0MODEL_A\0\0", 26));
    EXPECT_EQ(buffer[kNeeded], 0xCC);
  }
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
}

TEST_F(DeviceListTest, MissingAndFailingPropertiesAreErrors) {
  winplat::DeviceNode bare = Node(u"ROOT\\PRINTER\\0000", u"", u"PRINTER", {});
  // Removes the property itself. Node would otherwise leave an empty list of ids, which is a
  // different state.
  bare.hardware_ids.reset();
  ASSERT_TRUE(winplat::AddDeviceNode(bare));
  ASSERT_TRUE(winplat::FailDeviceProperty(u"USBPRINT\\MODEL_A\\7&1", ERROR_GEN_FAILURE));
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
  SP_DEVINFO_DATA data{sizeof(data), {}, 0, 0};
  BYTE buffer[256];
  DWORD required = kSentinel;
  // The indexes follow the present printers in tree order: 0 is MODEL_A, 1 the SWD node, and 2 the
  // bare device added last. The unplugged MODEL_B takes no index.
  struct Case {
    DWORD index, property, error;
  } cases[] = {
      {0, SPDRP_HARDWAREID, ERROR_GEN_FAILURE},  // the fault switch
      {1, SPDRP_DEVICEDESC, ERROR_INVALID_DATA},  // a property the device does not have
      {2, SPDRP_HARDWAREID, ERROR_INVALID_DATA},  // no hardware ids at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set, c.index, &data));
    SetLastError(kSentinel);
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, c.property, nullptr, buffer, sizeof(buffer), &required));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The rest of the record still describes the last device enumerated, so the changed DevInst
  // alone causes the refusal.
  data.DevInst = 0x7FFF;  // a device not in the list
  EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, nullptr, buffer, sizeof(buffer), &required));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));

  // An error code of 0 switches the fault off again, and the same query on a new list then
  // succeeds.
  ASSERT_TRUE(winplat::FailDeviceProperty(u"USBPRINT\\MODEL_A\\7&1", 0));
  set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
  ASSERT_TRUE(SetupDiEnumDeviceInfo(set, 0, &data));
  EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, nullptr, buffer, sizeof(buffer), &required));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
  EXPECT_FALSE(winplat::FailDeviceProperty(u"NO\\SUCH\\NODE", 1));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceListTest, RemovingAUsbDeviceTakesItsFunctionsAlong) {
  // Removal matches the id without regard to case and takes along the nodes that name it as
  // parent. The other two have no parent, so they remain, the unplugged one included.
  ASSERT_TRUE(winplat::RemoveDeviceNode(u"usb\\vid_0000&pid_3100\\s1"));
  std::vector<std::u16string> left;
  for (const winplat::DeviceNode& n : winplat::DeviceNodes()) left.push_back(n.instance_id);
  EXPECT_EQ(left, (std::vector<std::u16string>{u"USBPRINT\\MODEL_B\\7&2", u"SWD\\PRINTENUM\\P3"}));
  EXPECT_FALSE(winplat::RemoveDeviceNode(u"USB\\VID_0000&PID_3100\\S1"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeviceListTest, TheModulesLoadByName) {
  // For callers that resolve the functions at run time. The two names are spelled in different
  // case, and each must load and export every function listed with it.
  struct Module {
    const char16_t* name;
    std::vector<const char*> exports;
  } modules[] = {
      {u"setupapi.dll",
       {"SetupDiClassGuidsFromNameW", "SetupDiGetClassDevsW", "SetupDiGetDeviceInfoListDetailW", "SetupDiEnumDeviceInfo",
        "SetupDiGetDeviceRegistryPropertyW", "SetupDiDestroyDeviceInfoList"}},
      {u"CFGMGR32.DLL", {"CM_Get_Parent_Ex", "CM_Get_Device_ID_ExW"}},
  };
  for (const Module& m : modules) {
    HMODULE module = LoadLibraryW(m.name);
    ASSERT_NE(module, nullptr) << testkit::u8(m.name);
    for (const char* e : m.exports) EXPECT_NE(GetProcAddress(module, e), nullptr) << e;
    FreeLibrary(module);
  }
}

// Runs in a child process and plugs the device whose instance id is the first argument. The result
// becomes the exit code that run_child hands back, 0 for success. No setup class is set, yet the
// test below finds the device among the printers.
TESTKIT_CHILD(plug_printer) {
  winplat::DeviceNode n;
  n.instance_id = testkit::u16(args.at(0));
  n.hardware_ids = std::vector<std::u16string>{u"USBPRINT\\MODEL_A"};
  return winplat::AddDeviceNode(n) ? 0 : 1;
}

TEST_F(DeviceListTest, AnotherProcessPlugsADevice) {
  ASSERT_EQ(testkit::run_child("plug_printer", {"USBPRINT\\MODEL_A\\8&5"}), 0);
  std::vector<std::u16string> ids = Listed(SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT));
  // Two printers were present before, MODEL_A and the SWD node. The new one makes 3 and comes
  // last, since the tree keeps the order of adding, also across processes.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids.back(), u"USBPRINT\\MODEL_A\\8&5");
}

}  // namespace
