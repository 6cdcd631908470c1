// The records of the TCP/IP monitor's Xcv requests, as the installer and the language monitor send them.
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace sim::ports {

inline constexpr size_t kNameChars = 32;

// "AddPortPlus" input; the port name field is what the monitor writes back.
struct TcpipPortRecord {
  char16_t monitorName[kNameChars];
  char16_t address[kNameChars];  // dotted IPv4
  char16_t product[kNameChars];
  char16_t device[kNameChars];
  DWORD addressKind;  // 1 given by the installer, 2 found by the search
  char16_t localAddress[kNameChars];
  char16_t portName[kNameChars];
};
static_assert(sizeof(TcpipPortRecord) == 388 && offsetof(TcpipPortRecord, address) == 64 &&
              offsetof(TcpipPortRecord, device) == 192 && offsetof(TcpipPortRecord, addressKind) == 256 &&
              offsetof(TcpipPortRecord, localAddress) == 260 && offsetof(TcpipPortRecord, portName) == 324);

// "SetKxStatusSize" input.
struct StatusSizeRecord {
  char16_t portName[kNameChars];
  DWORD statusSize;
};
static_assert(sizeof(StatusSizeRecord) == 68 && offsetof(StatusSizeRecord, statusSize) == 64);

// The text of a fixed field, which must end with a zero inside it; nullopt when it does not.
inline std::optional<std::u16string> FieldText(const char16_t (&field)[kNameChars]) {
  for (size_t i = 0; i < kNameChars; ++i)
    if (field[i] == 0) return std::u16string(field, i);
  return std::nullopt;
}

}  // namespace sim::ports
