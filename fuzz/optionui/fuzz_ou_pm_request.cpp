// The printer manager's answer to a client's request message of arbitrary bytes, with a reply room the
// input chooses: an answer is one of the fixed reply lengths and fits its room, and nothing is written
// past the room.
#include <windows.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>

#include <cstring>
#include <vector>

#include "fuzz_machine.h"
#include "optionui/runtime/printer_manager.h"

namespace {

using fuzzmachine::Require;

COUPM_PrinterManager* manager = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzmachine::Use("orbell-fuzz-pm-request");
  if (!winplat::InstallPrinterWithDriver(u"TESTLBL.DLL", u"Orbell Test Driver", u"Label Printer", u"FILE:",
                                         u"TESTLBLUI.DLL", u"TESTLBL.GPD"))
    std::abort();
  manager = new COUPM_PrinterManager(u"Orbell Test Driver", nullptr, u"OrbellOptionUI");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const DWORD room = (DWORD(data[0]) << 8 | data[1]) % 1100;
  std::vector<BYTE> request(data + 2, data + size);
  constexpr size_t kGuard = 16;
  std::vector<BYTE> reply(room + kGuard, 0xA5);
  DWORD length = 0xFFFFFFFF;
  BOOL ok = manager->ProcessClientMsg(request.data(), DWORD(request.size()), reply.data(), room, &length);
  if (ok) {
    Require(length == 4 || length == 8 || length == 524);
    Require(length <= room);
  } else {
    Require(length == 0xFFFFFFFF);
  }
  for (size_t i = ok ? length : 0; i < reply.size(); ++i) Require(reply[i] == 0xA5);
  return 0;
}
