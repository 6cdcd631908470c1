// The manager's requests: the launch request and its reply as they travel.
#pragma once
#include <windows.h>

#include <cstddef>
#include <span>

namespace broker {

inline constexpr DWORD kManageCmdLaunchUi = 1;
inline constexpr size_t kManageTextChars = 256;
inline constexpr size_t kManageFolderChars = 260;

struct ManageRequest {
  DWORD code;
  WCHAR serverName[kManageTextChars];
  WCHAR programName[kManageTextChars];
};
static_assert(sizeof(ManageRequest) == 1028 && offsetof(ManageRequest, serverName) == 4 &&
              offsetof(ManageRequest, programName) == 516);

struct ManageReply {
  DWORD started;
  WCHAR folder[kManageFolderChars];
};
static_assert(sizeof(ManageReply) == 524 && offsetof(ManageReply, folder) == 4);

// Answers one request: `reply` filled, started nonzero when the status monitor runs.
void AnswerManageRequest(std::span<const BYTE> request, ManageReply& reply);

}  // namespace broker
