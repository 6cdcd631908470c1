#include <windows.h>
#include <winsplp.h>

#include "langmon/monitor_entry.h"
#include "langmon/monitor_globals.h"
#include "langmon/os_classify.h"
#include "langmon/record_list.h"
#include "driver/common/os_version.h"

namespace {

constexpr DWORD kTableSizeOs2000 = 148;  // the table as the spooler of Windows 2000 knows it

MONITOR2 g_table = {
    sizeof(MONITOR2),
    nullptr,  // EnumPorts
    nullptr,  // OpenPort
    OpenPortEx,
    StartDocPort,
    WritePort,
    ReadPort,
    EndDocPort,
    ClosePort,
    nullptr,  // AddPort
    nullptr,  // AddPortEx
    nullptr,  // ConfigurePort
    nullptr,  // DeletePort
    GetPrinterDataFromPort,
    nullptr,  // SetPortTimeOuts
    nullptr,  // XcvOpenPort
    nullptr,  // XcvDataPort
    nullptr,  // XcvClosePort
    Shutdown,
    SendRecvBidiDataFromPort,
    nullptr,  // NotifyUsedPorts
    nullptr,  // NotifyUnusedPorts
    nullptr,  // PowerEvent
};

}  // namespace

LPMONITOR2 InitializeMonitor(PMONITORINIT init, PHANDLE monitor) {
  if (!init || !monitor) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LM_MONITOR_RECORD* record = CreateMonitorRecord(init);
  if (!record) return nullptr;
  *monitor = record;
  // The OS code is kept once known, so the size, once set, stays.
  DWORD size = ClassifyOsVersion() == kOs2000 ? kTableSizeOs2000 : sizeof(MONITOR2);
  {
    MonitorLock lock;
    g_table.cbSize = size;
  }
  return &g_table;
}
