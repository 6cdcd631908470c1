// Who sent a request: the broker stamps each request it relays with the sending process (a local
// caller) or with the TCP peer's address (a caller on another computer). The names inside a request
// are the sender's to choose and are never taken as its identity.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "optionui/runtime/ou_server.h"

struct RequestCaller {
  bool remote = true;     // another computer, or a sender the broker did not name
  DWORD processId = 0;    // a local caller's process
  bool ownProcess = false;  // this process: the port's own server talking to itself
  WCHAR computerName[LM_NAME_CHARS]{};  // the local caller's account, empty when unknown
  WCHAR userName[LM_NAME_CHARS]{};
};

RequestCaller IdentifyCaller(const OU_MESSAGE_INFO* message);
// Whether `computer`\`user` names the caller's own account (this computer, case-insensitive).
bool IsCallersIdentity(const RequestCaller& caller, LPCWSTR computer, LPCWSTR user);

// The calling thread acts as the local caller while the object lives (nothing changes for the port's
// own process). ok() false: the caller's account could not be taken on.
class ActAsCaller {
 public:
  explicit ActAsCaller(const RequestCaller& caller);
  ~ActAsCaller();
  ActAsCaller(const ActAsCaller&) = delete;
  ActAsCaller& operator=(const ActAsCaller&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  bool changed_ = false;
};
