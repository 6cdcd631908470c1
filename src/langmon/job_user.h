// Files the monitor writes for a user are written as that user: the job's owner while a job runs, else
// the account the calling thread already acts for (a request's caller). They carry the rights of that
// user and of SYSTEM.
#pragma once
#include <windows.h>

#include <string>

#include "langmon/port_record.h"

// Acts as the job's owner for its lifetime (or leaves the thread as it is outside a job); `ok()` is
// false when the owner could not be taken on, and then nothing is to be written.
class ActAsFileUser {
 public:
  explicit ActAsFileUser(LM_PORT_RECORD* port);
  ~ActAsFileUser();
  ActAsFileUser(const ActAsFileUser&) = delete;
  ActAsFileUser& operator=(const ActAsFileUser&) = delete;
  bool ok() const { return ok_; }
  // "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;<user's SID>)"; empty when the user's SID is unknown.
  const std::u16string& Descriptor() const { return descriptor_; }

 private:
  bool ok_ = false;
  HANDLE previous_ = nullptr;  // the thread's token before, put back at the end
  bool changed_ = false;
  std::u16string descriptor_;
};
