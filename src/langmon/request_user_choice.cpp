#include "langmon/request_user_choice.h"

#include <string>

#include "common/lm_records.h"
#include "common/scoped_handles.h"
#include "driver/common/print_log.h"

void NextUserChoices(const INT32 request[3], const INT32 stored[3], INT32 out[3]) {
  for (int k = 0; k < 3; ++k) {
    // Stored 3 with request 1 gives 4; stored 0 with request 1 gives 2; stored -1 gives 1. A zero
    // request leaves the stored word alone.
    INT32 value = stored[k] != 0 ? stored[k] : request[k];
    if (request[k] == 0)
      out[k] = stored[k];
    else
      out[k] = value == -1 ? 1 : value + 1;
  }
}

bool SaveUserDialogSettings(LM_PORT_RECORD* port, LPCWSTR computer, LPCWSTR user, const INT32 request[3]) {
  if (!computer || !user || !user[0]) return false;
  // Zero counts as nothing stored, so these are the starting values for a new user.
  INT32 stored[3] = {0, 0, 0};
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE opened = nullptr;
  if (!OpenPrinterW(port->PrinterName, &opened, &all)) return false;
  ScopedPrinter printer(opened);
  ReadUserPrinterData(printer.get(), computer, user, &stored[0], &stored[1], &stored[2]);
  INT32 next[3];
  NextUserChoices(request, stored, next);
  std::u16string name = std::u16string(computer) + u"\\" + user;
  return SetPrinterDataW(printer.get(), name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(next), sizeof next) ==
         ERROR_SUCCESS;
}
