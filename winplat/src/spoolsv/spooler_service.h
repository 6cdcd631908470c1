// The spooler service: the machine's monitors loaded, one despooler per printer, and the client API's
// port and Xcv requests answered. One per machine (the pipe's first instance decides); the service
// program runs it, and tests start it as threads of their own process.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "spoolsv/despooler.h"
#include "spoolsv/monitor_set.h"
#include "spoolsv/request_server.h"
#include "spoolsv/xcv_table.h"

namespace winplat::spoolsv {

class SpoolerService {
 public:
  SpoolerService() = default;
  ~SpoolerService() { stop(); }
  SpoolerService(const SpoolerService&) = delete;
  SpoolerService& operator=(const SpoolerService&) = delete;

  bool start(DWORD& error);
  // Stops despooling (each printer's port closed), closes the Xcv handles and unloads the monitors.
  void stop();

 private:
  void watch();
  void keep_despoolers();

  MonitorSet monitors_;
  XcvTable xcv_;
  RequestServer server_;
  std::map<std::u16string, std::unique_ptr<Despooler>> despoolers_;  // by upper-case printer name
  std::thread watcher_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool running_ = false;
};

// The service of this process, for the exported controls.
bool start_process_service(DWORD& error);
void stop_process_service();

}  // namespace winplat::spoolsv
