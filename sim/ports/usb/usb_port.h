// One open USB port: its device channel, its time-outs and whether a document is open on it.
#pragma once
#include <winsplp.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "usb/device_link.h"

namespace sim::ports {

inline constexpr std::string_view kUsbModule = "usbmon";

class UsbPort {
 public:
  UsbPort(std::u16string name, std::filesystem::path channel) : name_(std::move(name)), link_(std::move(channel)) {}
  ~UsbPort();

  // Each returns TRUE, or FALSE with the last error set.
  BOOL StartDoc();
  BOOL EndDoc();
  // Takes what the printer takes until the write time-out: TRUE with a short count when part went in,
  // FALSE with ERROR_TIMEOUT when nothing did.
  BOOL Write(const BYTE* data, DWORD size, LPDWORD written);
  // The printer's answers, as soon as there are some or when the read time-out ends (TRUE, 0 bytes).
  BOOL Read(BYTE* data, DWORD size, LPDWORD read);
  BOOL SetTimeouts(const COMMTIMEOUTS* timeouts);
  BOOL ControlCode(DWORD control, LPCWSTR valueName, const void* in, DWORD inSize, void* out, DWORD outSize,
                   LPDWORD returned);

 private:
  std::u16string name_;
  std::mutex lock_;  // one call on the port at a time
  DeviceLink link_;
  COMMTIMEOUTS timeouts_{};
  bool inDoc_ = false;
};

}  // namespace sim::ports
