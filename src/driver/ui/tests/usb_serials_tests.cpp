// The serial list of this model's USB printers, with its size query, over the machine's device tree.
#include <cfgmgr32.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/devices_control.h>

#include <string>
#include <vector>

#include "device_tree_fixture.h"
#include "driver/ui/usb_serials.h"

namespace {

// List presets the size to this value, so finding it afterwards shows that the call stored no
// size.
constexpr DWORD kUntouchedSize = 0xDEADBEEF;

class MODEL_SUITE(UsbSerials) : public uitest::DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    // The count before the test is the baseline; TearDown expects it again, so a listing must
    // destroy its device list on failure paths too.
    lists_ = winplat::LiveDeviceInfoLists();
  }
  void TearDown() override {
    winplat::ClearFaults();
    EXPECT_EQ(winplat::LiveDeviceInfoLists(), lists_) << "the device list was not destroyed";
    DeviceTreeTest::TearDown();
  }
  // The list into a buffer of `capacity` characters (and 4 more, to see what lies past it).
  int List(DWORD capacity, std::u16string* text, DWORD* size) {
    std::u16string buffer(capacity + 4, u'#');
    *size = kUntouchedSize;
    // The call is told only `capacity`, so the last four characters of the buffer must still be
    // '#' afterwards.
    int result = ListUsbPrinterSerials(buffer.data(), capacity, size);
    *text = buffer;
    return result;
  }
  size_t lists_ = 0;
};

TEST_F(MODEL_SUITE(UsbSerials), NoPrinterPluggedInIsAnEmptyList) {
  std::u16string text;
  DWORD size = 0;
  ASSERT_EQ(List(10, &text, &size), 0);
  EXPECT_EQ(size, 1u);
  // One final 0, nine unused characters and the four past the capacity make 14.
  EXPECT_EQ(text, std::u16string(u"\0#########" u"####", 14));
}

TEST_F(MODEL_SUITE(UsbSerials), TwoPrintersInListOrderWithTheSizeQuery) {
  PlugUsbPrinter(u"AB");
  const std::vector<std::u16string> queue{u"PRINTENUM\\LocalPrintQueue"};
  // A print queue that is no USB printer sits between the two and must add nothing to the list.
  AddPrinterDevice(u"SWD\\PRINTENUM\\{A1}", &queue);
  PlugUsbPrinter(u"CDE", uitest::kOtherHardwareId);  // the other model is not ours
  // Hardware ids are compared without case.
  std::u16string lower = uitest::kOwnHardwareId;
  for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  PlugUsbPrinter(u"FGH", lower);

  DWORD size = kUntouchedSize;
  // A null buffer with capacity 0 is the size query: it succeeds with 0, whereas a real buffer
  // that is too small gives 1.
  ASSERT_EQ(ListUsbPrinterSerials(nullptr, 0, &size), 0);
  EXPECT_EQ(size, 8u);  // "AB" 0 "FGH" 0, then the final 0
  std::u16string text;
  ASSERT_EQ(List(8, &text, &size), 0);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(text, std::u16string(u"AB\0FGH\0\0####", 12));
}

TEST_F(MODEL_SUITE(UsbSerials), ACapacityTooSmallWritesNothingPastIt) {
  PlugUsbPrinter(u"AB");
  PlugUsbPrinter(u"CDE");
  // The list "AB" 0 "CDE" 0 0 takes 3 + 4 + 1 = 8 characters, so 8 is the first capacity that
  // succeeds.
  struct Case {
    DWORD capacity;
    int result;
  } cases[] = {{5, 1}, {6, 1}, {7, 1}, {8, 0}, {9, 0}};  // 6: the second serial fits without its 0; 7: no final 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    std::u16string text;
    DWORD size = 0;
    EXPECT_EQ(List(c.capacity, &text, &size), c.result);
    // A buffer that is too small leaves the size as it was, so the needed size comes only from the
    // query.
    EXPECT_EQ(size, c.result == 0 ? 8u : kUntouchedSize);
    // Only the part past the capacity is checked; what a failed call leaves inside the buffer is
    // left open.
    EXPECT_EQ(text.substr(c.capacity), std::u16string(4, u'#'));
  }
}

TEST_F(MODEL_SUITE(UsbSerials), AForeignDeviceWithLongIdsIsReadWhole) {
  std::vector<std::u16string> longIds;
  longIds.reserve(6);
  // Each id has 48 characters and a 0, which is 98 bytes; six of them and the final 0 make 590
  // bytes.
  for (int i = 0; i < 6; ++i) longIds.push_back(u"PRINTENUM\\OTHER_MAKER_PRINTER_WITH_A_LONG_NAME_" + std::u16string(1, u'0' + i));
  AddPrinterDevice(u"SWD\\PRINTENUM\\{B7}", &longIds);  // far above 200 bytes
  PlugUsbPrinter(u"X12");
  std::u16string text;
  DWORD size = 0;
  ASSERT_EQ(List(16, &text, &size), 0);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(text.substr(0, 5), std::u16string(u"X12\0\0", 5));
}

TEST_F(MODEL_SUITE(UsbSerials), FailuresEndTheListing) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below must not capture anything.
    void (*arrange)(uitest::DeviceTreeTest&);
  };
  // Static so that a lambda without captures can read it; the loop sets it anew before each
  // arrange call.
  static std::u16string function;
  const Case cases[] = {
      {"a device without hardware ids",
       [](uitest::DeviceTreeTest&) {
         // The hardware ids stay unset, which is the whole point of this node.
         winplat::DeviceNode bare;
         bare.instance_id = u"ROOT\\PRINTER\\0000";
         winplat::AddDeviceNode(bare);
       }},
      {"a device whose hardware ids cannot be read",
       [](uitest::DeviceTreeTest&) { winplat::FailDeviceProperty(function, ERROR_GEN_FAILURE); }},
      {"a parent id without a backslash",
       [](uitest::DeviceTreeTest&) {
         winplat::DeviceNode usb, fn;
         usb.instance_id = u"LONEPARENT";
         usb.setup_class = u"USB";
         fn.instance_id = u"USBPRINT\\X\\1";
         fn.parent = usb.instance_id;
         // The own hardware id makes this node count as a printer of the model, so the listing
         // goes on to its parent's id.
         fn.hardware_ids = std::vector<std::u16string>{uitest::kOwnHardwareId};
         winplat::AddDeviceNode(usb);
         winplat::AddDeviceNode(fn);
       }},
      {"no printer class", [](uitest::DeviceTreeTest&) { winplat::FailNext("SetupDiClassGuidsFromNameW", ERROR_GEN_FAILURE); }},
      {"no device list", [](uitest::DeviceTreeTest&) { winplat::FailNext("SetupDiGetClassDevsW", ERROR_NOT_ENOUGH_MEMORY); }},
      {"no list detail", [](uitest::DeviceTreeTest&) { winplat::FailNext("SetupDiGetDeviceInfoListDetailW", ERROR_GEN_FAILURE); }},
      {"the enumeration breaks off", [](uitest::DeviceTreeTest&) { winplat::FailNext("SetupDiEnumDeviceInfo", ERROR_GEN_FAILURE, 1); }},
      {"no parent", [](uitest::DeviceTreeTest&) { winplat::FailNext("CM_Get_Parent_Ex", CR_NO_SUCH_DEVNODE); }},
      {"no parent id", [](uitest::DeviceTreeTest&) { winplat::FailNext("CM_Get_Device_ID_ExW", CR_BUFFER_SMALL); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nodes left by the previous case would make the next one fail for the wrong reason, so each
    // case starts without them.
    for (const winplat::DeviceNode& n : winplat::DeviceNodes()) winplat::RemoveDeviceNode(n.instance_id);
    // Plugged in before arrange runs, because the case with unreadable ids needs the returned
    // name. This good printer also shows that one failure voids the whole list.
    function = PlugUsbPrinter(u"AB");
    c.arrange(*this);
    std::u16string text;
    DWORD size = 0;
    // 16 characters are ample for "AB", so the 2 stands for a failed listing and not for a small
    // buffer, which gives 1.
    EXPECT_EQ(List(16, &text, &size), 2);
    EXPECT_EQ(size, kUntouchedSize);
    // A fault the listing did not reach must not carry over into the next case.
    winplat::ClearFaults();
  }
}

}  // namespace
