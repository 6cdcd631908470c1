// The spooler functions as system libraries: "winspool.drv" for applications and drivers, and
// "spoolss.dll", the router library from which monitors inside the spooler bind the same functions.
#include <windows.h>
#include <winspool.h>

#include "modules/virtual_modules.h"

namespace {

bool register_spooler(std::u16string_view module) {
  return winplat::modules::register_virtual_exports(
      module, {
                  {"OpenPrinterW", &OpenPrinterW},
                  {"OpenPrinterA", &OpenPrinterA},
                  {"OpenPrinter2W", &OpenPrinter2W},
                  {"ClosePrinter", &ClosePrinter},
                  {"GetPrinterW", &GetPrinterW},
                  {"GetPrinterA", &GetPrinterA},
                  {"SetPrinterW", &SetPrinterW},
                  {"EnumPrintersW", &EnumPrintersW},
                  {"AddPrinterW", &AddPrinterW},
                  {"DeletePrinter", &DeletePrinter},
                  {"GetPrinterDataW", &GetPrinterDataW},
                  {"GetPrinterDataExW", &GetPrinterDataExW},
                  {"SetPrinterDataW", &SetPrinterDataW},
                  {"SetPrinterDataExW", &SetPrinterDataExW},
                  {"DeletePrinterDataW", &DeletePrinterDataW},
                  {"DeletePrinterDataExW", &DeletePrinterDataExW},
                  {"EnumPrinterDataW", &EnumPrinterDataW},
                  {"GetPrinterDriverW", &GetPrinterDriverW},
                  {"GetPrinterDriverDirectoryW", &GetPrinterDriverDirectoryW},
                  {"GetPrintProcessorDirectoryW", &GetPrintProcessorDirectoryW},
                  {"AddPrinterDriverW", &AddPrinterDriverW},
                  {"AddPrinterDriverExW", &AddPrinterDriverExW},
                  {"DeletePrinterDriverW", &DeletePrinterDriverW},
                  {"DeletePrinterDriverExW", &DeletePrinterDriverExW},
                  {"EnumPrinterDriversW", &EnumPrinterDriversW},
                  {"StartDocPrinterW", &StartDocPrinterW},
                  {"StartPagePrinter", &StartPagePrinter},
                  {"WritePrinter", &WritePrinter},
                  {"EndPagePrinter", &EndPagePrinter},
                  {"EndDocPrinter", &EndDocPrinter},
                  {"AbortPrinter", &AbortPrinter},
                  {"GetJobW", &GetJobW},
                  {"SetJobW", &SetJobW},
                  {"EnumJobsW", &EnumJobsW},
                  {"EnumPortsW", &EnumPortsW},
                  {"FindFirstPrinterChangeNotification", &FindFirstPrinterChangeNotification},
                  {"FindNextPrinterChangeNotification", &FindNextPrinterChangeNotification},
                  {"FreePrinterNotifyInfo", &FreePrinterNotifyInfo},
                  {"FindClosePrinterChangeNotification", &FindClosePrinterChangeNotification},
              });
}

const bool g_winspool = register_spooler(u"winspool.drv");
const bool g_spoolss = register_spooler(u"spoolss.dll");

}  // namespace
