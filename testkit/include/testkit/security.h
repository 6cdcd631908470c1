// Test helpers for rights: an environment variable set for the children started meanwhile (a child's
// account comes from ORBELL_USER / ORBELL_SESSION), and security attributes from a descriptor's string form.
#pragma once
#include <sddl.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace testkit {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// SECURITY_ATTRIBUTES carrying the descriptor `sddl` (none for nullptr), freed with the object.
class SddlAttributes {
 public:
  explicit SddlAttributes(const char16_t* sddl) {
    if (sddl)
      ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sa_.lpSecurityDescriptor, nullptr);
  }
  ~SddlAttributes() { LocalFree(sa_.lpSecurityDescriptor); }
  SddlAttributes(const SddlAttributes&) = delete;
  SddlAttributes& operator=(const SddlAttributes&) = delete;
  SECURITY_ATTRIBUTES* get() { return sa_.lpSecurityDescriptor ? &sa_ : nullptr; }

 private:
  SECURITY_ATTRIBUTES sa_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

}  // namespace testkit
