/*
 * Enumerates the present devices of the printer setup class, keeps those whose first hardware id
 * is this model's, and takes each serial from the device's parent in the device tree. One append
 * routine serves both counting and filling, so a call without a buffer walks the same devices and
 * yields the size for a second call. The first unreadable device ends the walk, so a partial list
 * is never reported as kSerialsListed.
 */
#include "driver/ui/usb_serials.h"

#include <cfgmgr32.h>
#include <setupapi.h>

#include "common/scoped_handles.h"

namespace {

struct DeviceListTraits {
  using Handle = HDEVINFO;
  static constexpr HDEVINFO kNone = nullptr;  // a failed listing answers INVALID_HANDLE_VALUE: empty too
  static bool Valid(HDEVINFO list) { return list != INVALID_HANDLE_VALUE && list != nullptr; }
  static bool Release(HDEVINFO list) { return SetupDiDestroyDeviceInfoList(list) != FALSE; }
};
using ScopedDeviceList = Scoped<DeviceListTraits>;

// The device's hardware-id list, read into a block sized by the property's own size query and
// zero-filled past it, so its first id is terminated whatever the device stored.
HeapBlock<WCHAR> ReadHardwareIds(HDEVINFO list, SP_DEVINFO_DATA* device) {
  DWORD needed = 0;
  // With no buffer the query is expected to fail with ERROR_INSUFFICIENT_BUFFER and set needed;
  // any other outcome gives an empty block, which the caller turns into kSerialsFailed.
  if (SetupDiGetDeviceRegistryPropertyW(list, device, SPDRP_HARDWAREID, nullptr, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
    return {};
  // needed counts bytes. The read below is told only that size, so the room for two more
  // characters stays zero.
  HeapBlock<WCHAR> ids = AllocHeapBlock<WCHAR>(needed + 2 * sizeof(WCHAR));
  if (!ids) return {};
  if (!SetupDiGetDeviceRegistryPropertyW(list, device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(ids.get()),
                                         needed, nullptr))
    return {};
  return ids;
}

// The text after the last backslash of the parent's instance id; false when there is none.
bool ParentSerial(DWORD devInst, HANDLE machine, WCHAR (&id)[MAX_DEVICE_ID_LEN + 1], LPCWSTR* serial) {
  DEVINST parent = 0;
  if (CM_Get_Parent_Ex(&parent, devInst, 0, machine) != CR_SUCCESS) return false;
  if (CM_Get_Device_ID_ExW(parent, id, MAX_DEVICE_ID_LEN + 1, 0, machine) != CR_SUCCESS) return false;
  LPCWSTR slash = nullptr;
  // Keeps the last backslash: USB\VID_1234&PID_5678\AB12 gives AB12. The serial points into id, so
  // the caller's array must outlive it.
  for (LPCWSTR p = id; *p; ++p)
    if (*p == u'\\') slash = p;
  if (!slash || slash[1] == u'\0') return false;  // an empty serial would end the list early
  *serial = slash + 1;
  return true;
}

class SerialList {
 public:
  SerialList(LPWSTR buffer, DWORD capacity) : buffer_(buffer), capacity_(capacity) {}
  bool Append(LPCWSTR text, DWORD chars) {  // chars: the text's zero included
    if (buffer_) {
      // used_ never passes capacity_ when there is a buffer, so this subtraction cannot wrap.
      if (capacity_ - used_ < chars) return false;
      for (DWORD i = 0; i < chars; ++i) buffer_[used_ + i] = text[i];
    }
    used_ += chars;
    return true;
  }
  DWORD used() const { return used_; }

 private:
  LPWSTR buffer_;
  DWORD capacity_;
  DWORD used_ = 0;
};

}  // namespace

int ListUsbPrinterSerials(LPWSTR buffer, DWORD capacity, DWORD* size) {
  GUID printerClass{};
  DWORD classes = 0;
  if (!SetupDiClassGuidsFromNameW(u"PRINTER", &printerClass, 1, &classes) || classes == 0) return kSerialsFailed;
  ScopedDeviceList list(SetupDiGetClassDevsW(&printerClass, nullptr, nullptr, DIGCF_PRESENT));
  if (!list) return kSerialsFailed;
  SP_DEVINFO_LIST_DETAIL_DATA_W detail{};
  detail.cbSize = sizeof(detail);
  // Supplies the machine handle that the CM_ calls in ParentSerial take.
  if (!SetupDiGetDeviceInfoListDetailW(list.get(), &detail)) return kSerialsFailed;

  SerialList serials(buffer, capacity);
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  DWORD index = 0;
  for (; SetupDiEnumDeviceInfo(list.get(), index, &device); ++index) {
    HeapBlock<WCHAR> ids = ReadHardwareIds(list.get(), &device);
    if (!ids) return kSerialsFailed;
    // The ids are a multi-string, so the comparison stops at the first zero and sees only the
    // first id, ignoring case.
    if (lstrcmpiW(ids.get(), kUsbPrinterHardwareId.data()) != 0) continue;
    WCHAR parentId[MAX_DEVICE_ID_LEN + 1] = {};
    LPCWSTR serial = nullptr;
    if (!ParentSerial(device.DevInst, detail.RemoteMachineHandle, parentId, &serial)) return kSerialsFailed;
    if (!serials.Append(serial, static_cast<DWORD>(lstrlenW(serial)) + 1)) return kSerialsDoNotFit;
  }
  // Enumeration also returns FALSE on an error; only ERROR_NO_MORE_ITEMS means that every device
  // was seen.
  if (GetLastError() != ERROR_NO_MORE_ITEMS) return kSerialsFailed;
  // Serials of 4 and 6 characters count 5 + 7 + 1 = 13; with no matching printer the list is this
  // one zero and the size is 1.
  if (!serials.Append(u"", 1)) return kSerialsDoNotFit;
  if (size) *size = serials.used();
  return kSerialsListed;
}
