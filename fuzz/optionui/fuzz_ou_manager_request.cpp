// The session manager's answer to a launch request of arbitrary bytes: nothing but the package's
// status monitors from the manager's folder may start, and the reply says started only when one did.
// Process creation is switched off, so an accepted request is seen by its attempt and not repeated as
// a running program per input.
#include <winplat/control.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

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
  if (size < 1) return 0;
  BYTE shape = data[0];
  std::vector<BYTE> request(data + 1, data + size);
  // As the first byte asks: a whole request, the launch code, and a status monitor's name bare or in
  // this program's own folder, so the input reaches the checks behind them.
  if (shape & 1) {
    if (request.size() < sizeof(broker::ManageRequest)) request.resize(sizeof(broker::ManageRequest), 0);
    broker::ManageRequest r;
    std::memcpy(&r, request.data(), sizeof(r));
    if (shape & 2) r.code = broker::kManageCmdLaunchUi;
    std::u16string program = u"ORBM310S.exe";
    if (shape & 4) {
      WCHAR self[260] = {};
      DWORD n = GetModuleFileNameW(nullptr, self, 260);
      std::u16string path(self, n);
      program = path.substr(0, path.find_last_of(u"\\/") + 1) + (shape & 8 ? u"orbm220s.EXE" : u"ORBM310S.exe");
    }
    if (shape & 16) {
      size_t n = program.copy(reinterpret_cast<char16_t*>(r.programName), broker::kManageTextChars - 1);
      r.programName[n] = 0;
    }
    std::memcpy(request.data(), &r, sizeof(r));
  }
  broker::ManageReply reply;
  std::memset(&reply, 0xA5, sizeof(reply));
  broker::AnswerManageRequest(std::span<const BYTE>(request.data(), request.size()), reply);
  Require(reply.started == 0);  // no program could start
  for (WCHAR c : reply.folder) Require(c == 0);
  return 0;
}
