// Files the monitor writes for a user are written as that user: the job's owner while a job runs, else
// the account the calling thread already acts for (a request's caller). They carry the rights of that
// user and of SYSTEM only.
#pragma once
#include <windows.h>

#include <string>

#include "langmon/port_record.h"

// "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;<SID>)" for the account the calling thread acts for; empty when its
// SID cannot be found.
std::u16string UserFileDescriptor();

// Security attributes of a descriptor string (none for an empty or invalid one).
class FileAttributes {
 public:
  explicit FileAttributes(const std::u16string& sddl);
  ~FileAttributes();
  FileAttributes(const FileAttributes&) = delete;
  FileAttributes& operator=(const FileAttributes&) = delete;
  SECURITY_ATTRIBUTES* get() { return sa_.lpSecurityDescriptor ? &sa_ : nullptr; }

 private:
  SECURITY_ATTRIBUTES sa_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Acts as the job's owner (GetJobW's user name) for its lifetime; outside a job the thread stays as it
// is. When the thread does not act as the owner already, the owner's token is taken from the owner's
// session. `ok()` is false when the owner is unknown or could not be taken on: nothing is to be written
// for the job then.
class ActAsFileUser {
 public:
  explicit ActAsFileUser(LM_PORT_RECORD* port);
  ~ActAsFileUser();
  ActAsFileUser(const ActAsFileUser&) = delete;
  ActAsFileUser& operator=(const ActAsFileUser&) = delete;
  bool ok() const { return ok_; }

 private:
  bool TakeOn(const std::u16string& owner);

  bool ok_ = false;
  bool changed_ = false;
  HANDLE previous_ = nullptr;  // the thread's token before, put back at the end
};

// The user name the job was submitted by: as the job's start kept it, else as the spooler holds it; empty
// when the job cannot be read.
std::u16string JobOwnerName(LM_PORT_RECORD* port);
