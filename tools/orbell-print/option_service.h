// The option service program (ZPSOUSVR.exe) and the model's status monitor, so that the language monitor
// finds the user's session manager and the job's questions and progress reach the screen: both placed in
// the machine's package folder from the build, and the service (outside the service manager) with its
// manager in this user's session started for as long as the tool runs, unless a service listens already.
#pragma once
#include <windows.h>

#include <string>

namespace orbell_print {

class OptionService {
 public:
  OptionService() = default;
  ~OptionService();
  OptionService(const OptionService&) = delete;
  OptionService& operator=(const OptionService&) = delete;

  bool Prepare(std::string* error);

 private:
  HANDLE broker_ = nullptr, manager_ = nullptr;
};

}  // namespace orbell_print
