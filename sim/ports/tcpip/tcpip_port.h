// One open TCP/IP port: the raw data connection of its document, its control connection, its time-outs.
#pragma once
#include <winsplp.h>

#include <memory>
#include <mutex>

#include "tcpip/tcp_link.h"
#include "tcpip/tcpip_port_store.h"

namespace sim::ports {

inline constexpr std::string_view kTcpipModule = "orbtcpmon";

class TcpipPort {
 public:
  TcpipPort(std::shared_ptr<const PortStore> store, const TcpPortEntry& entry);

  // Each returns TRUE, or FALSE with the last error set.
  BOOL StartDoc();
  BOOL EndDoc();
  BOOL Write(const BYTE* data, DWORD size, LPDWORD written);
  BOOL Read(BYTE* data, DWORD size, LPDWORD read);
  BOOL SetTimeouts(const COMMTIMEOUTS* timeouts);
  // Status blocks are cut to the size recorded for the port by "SetKxStatusSize".
  BOOL ControlCode(DWORD control, LPCWSTR valueName, const void* in, DWORD inSize, void* out, DWORD outSize,
                   LPDWORD returned);

 private:
  std::shared_ptr<const PortStore> store_;
  std::u16string name_;
  std::mutex lock_;
  TcpData data_;
  TcpControl control_;
  COMMTIMEOUTS timeouts_{};
};

}  // namespace sim::ports
