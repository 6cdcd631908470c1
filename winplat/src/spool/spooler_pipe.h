// Whole messages over a message-mode pipe with bounded waits, and the client side of a call to the
// spooler service.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "spool/spooler_wire.h"

namespace winplat::spool::wire {

// How long one call waits for the service's answer (a monitor's Xcv call may take a while).
inline constexpr DWORD kCallTimeoutMs = 60000;

// The pipe handle must be opened with FILE_FLAG_OVERLAPPED. False with `error` set on failure, on a
// message larger than `limit` and when `timeout_ms` passes first.
bool read_message(HANDLE pipe, std::vector<uint8_t>& message, size_t limit, DWORD timeout_ms, DWORD& error);
bool write_message(HANDLE pipe, const std::vector<uint8_t>& message, DWORD timeout_ms, DWORD& error);

struct Reply {
  DWORD error = 0;  // the service's answer
  std::vector<uint8_t> fields;
};
// Sends one request to the machine's spooler service; nullopt when no service is running. A service
// that does not answer in time or answers garbage gives a reply with RPC_S_CALL_FAILED.
std::optional<Reply> call_service(const Writer& request);

}  // namespace winplat::spool::wire
