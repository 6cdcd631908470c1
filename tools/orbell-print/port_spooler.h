// Printing to a real port: the machine's spooler service (this program's own while it runs when no
// service serves the machine), the port monitors and the model's language monitor registered from the
// libraries built beside this program, a TCP/IP port made through its monitor, and a bounded wait for
// the spooler to send a job to the printer.
#pragma once
#include <windows.h>

#include <string>

namespace orbell_print {

class PortSpooler {
 public:
  PortSpooler() = default;
  ~PortSpooler();
  PortSpooler(const PortSpooler&) = delete;
  PortSpooler& operator=(const PortSpooler&) = delete;

  // Starts the service in this process unless one serves the machine already, registers the monitors
  // that are missing and makes `port` when it is a TCP/IP port ("TCP_<address>") the spooler lacks.
  bool Prepare(const std::u16string& port, std::string* error);

 private:
  bool started_ = false;
};

// Polls until the spooler has sent `job` to the printer (printed or complete); false with `error` when
// the job failed, was deleted or did not finish within the bound.
bool WaitForDespooled(const std::u16string& printer, DWORD job, std::string* error);

}  // namespace orbell_print
