// The session manager's answer to a launch request of arbitrary bytes: nothing but the package's
// status monitors from the manager's folder may start, and the reply says started only when one did.
// Process creation is switched off, so an accepted request is seen by its attempt and not repeated as
// a running program per input.
#include <winplat/control.h>

#include <cstring>
#include <span>

#include "fuzz_machine.h"
#include "manager_request.h"

namespace {

using fuzzmachine::Require;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmachine::Use("orbell-fuzz-manager");
  winplat::FailNext("CreateProcessW", ERROR_ACCESS_DENIED, 0, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  broker::ManageReply reply;
  std::memset(&reply, 0xA5, sizeof(reply));
  broker::AnswerManageRequest(std::span<const BYTE>(data, size), reply);
  Require(reply.started == 0);  // no program could start
  for (WCHAR c : reply.folder) Require(c == 0);
  return 0;
}
