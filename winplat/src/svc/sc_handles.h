// SC_HANDLEs: this process's handles to the service manager and to services. They are not kernel
// handles (CloseHandle does not take them); their values never collide with kernel ones.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace winplat::svc {

struct ScObject {
  bool manager = false;
  std::u16string name;  // a service's name as created
  std::string key;
  DWORD access = 0;  // the rights granted when it was opened
};

SC_HANDLE insert_handle(std::shared_ptr<ScObject> object);
// The object behind h (null for a value that is no open SC_HANDLE); take_handle also closes it.
std::shared_ptr<ScObject> find_handle(SC_HANDLE h);
std::shared_ptr<ScObject> take_handle(SC_HANDLE h);

// The manager or service behind h; null when h is not one (the caller fails with ERROR_INVALID_HANDLE).
std::shared_ptr<ScObject> manager_of(SC_HANDLE h);
std::shared_ptr<ScObject> service_of(SC_HANDLE h);

}  // namespace winplat::svc
