// One printer's despooler thread in the spooler service: keeps the printer's port open while the port
// belongs to a loaded monitor, takes the printer's jobs in order once they are spooled, and ends the
// job as the monitor's calls went. ClosePort when the printer goes or the service stops. A printer
// whose port no loaded monitor lists keeps its jobs in the spool as they are.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "spool/job_store.h"
#include "spoolsv/despool_job.h"
#include "spoolsv/monitor_set.h"
#include "spoolsv/printer_port.h"

namespace winplat::spoolsv {

class Despooler {
 public:
  Despooler(MonitorSet& monitors, std::u16string printer);
  // Stops and joins the thread: only for a despooler that has ended or is about to (see wait_end).
  ~Despooler();
  Despooler(const Despooler&) = delete;
  Despooler& operator=(const Despooler&) = delete;

  // Asks the thread to end after the monitor call in progress.
  void stop();
  // Waits up to `ms` for the thread's end (port closed); false when it is still inside a monitor call.
  bool wait_end(DWORD ms);
  bool ended();
  const std::u16string& printer() const { return printer_; }

 private:
  void run();
  bool wait_or_stop(DWORD ms);
  bool port_ready(const spool::PrinterRecord& printer, DWORD& error);
  std::optional<spool::JobRecord> next_job();
  void print(const spool::JobRecord& job, const spool::PrinterRecord& printer);
  void finish(const spool::JobRecord& job, const JobOutcome& outcome);
  void mirror_job_status(DWORD job_status);

  MonitorSet& monitors_;
  std::u16string printer_;
  std::unique_ptr<PrinterPort> port_;
  std::u16string port_name_;
  DWORD mirrored_ = 0;  // printer status bits last set from the job's status
  ULONGLONG next_lookup_ = 0;  // when to look again for a monitor that lists the port

  std::mutex lock_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool ended_ = false;
  std::thread thread_;
};

}  // namespace winplat::spoolsv
