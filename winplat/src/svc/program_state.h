// The service program's side in this process: the service its dispatcher took, the ServiceMain to run
// and the control handler registered for it.
#pragma once
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace winplat::svc {

struct ProgramService {
  std::u16string name;  // as configured
  std::string key;
  bool own_process = true;
  LPSERVICE_MAIN_FUNCTIONW main = nullptr;
  LPHANDLER_FUNCTION handler = nullptr;
  LPHANDLER_FUNCTION_EX handler_ex = nullptr;
  LPVOID context = nullptr;
  HANDLE stopped = nullptr;  // local event: the service reported SERVICE_STOPPED
  std::vector<std::u16string> args;
  std::vector<LPWSTR> argv;
};

struct ProgramState {
  std::mutex lock;
  bool dispatching = false;
  ProgramService service;
};

ProgramState& program();

// The one status handle of this process's service.
inline SERVICE_STATUS_HANDLE program_status_handle() {
  return reinterpret_cast<SERVICE_STATUS_HANDLE>(static_cast<uintptr_t>(0x5C51));
}

}  // namespace winplat::svc
