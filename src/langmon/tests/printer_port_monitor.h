// A port monitor below the language monitor with a printer behind it, made of test functions: it takes
// writes and gives reads as a test scripts them, answers the three printer-class control codes, and
// records every call. With a simulated printer attached, writes reach the printer and status reads
// return its blocks.
#pragma once
#include <windows.h>
#include <winsplp.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "printer/sim_printer.h"

namespace lmtest {

// One scripted answer of WritePort or ReadPort: fail with `error`, or move at most `bytes` (0: none).
struct PortStep {
  bool fail = false;
  DWORD error = 0;
  DWORD bytes = 0;
};
inline PortStep Fails(DWORD error) { return {true, error, 0}; }
inline PortStep Moves(DWORD bytes) { return {false, 0, bytes}; }

class PrinterPortMonitor {
 public:
  PrinterPortMonitor();

  // The table and handle a port record keeps of the monitor below.
  const MONITOR2& table() const { return table_; }
  HANDLE port() { return this; }
  void Attach(sim::SimPrinter* printer) { printer_ = printer; }

  // Answers of the next calls, in order; afterwards writes take everything and reads give what there is.
  std::deque<PortStep> writeSteps, readSteps;
  std::vector<DWORD> writeSizes, readAsks;  // per call
  std::vector<uint8_t> written;
  std::deque<uint8_t> readable;

  // The lower port job: StartDocPort's answer and the calls of both ends.
  BOOL startDocResult = TRUE;
  int startDocs = 0, endDocs = 0;

  // The vendor block when no printer is attached (zero-filled to what is asked).
  std::vector<uint8_t> status;
  bool failStatus = false;
  int statusReads = 0;
  // LPT status polls before the ready bit shows; -1: never.
  int lptReadyAfter = 0;
  int lptPolls = 0, resets = 0;
  std::vector<DWORD> controls;
  // The exclusive-session requests (commands 2 take, 3 release, 4 query) in order, the status byte each
  // command answers with, and a switch that makes them fail.
  std::vector<uint8_t> sessionCommands;
  uint8_t sessionStatus[5] = {};
  bool failSession = false;
  // What the last control call carried in, and how much room it gave for the answer.
  std::vector<uint8_t> lastIn;
  DWORD lastOutSize = 0;

 private:
  static PrinterPortMonitor* Of(HANDLE h) { return static_cast<PrinterPortMonitor*>(h); }
  static BOOL WINAPI Write(HANDLE h, LPBYTE data, DWORD size, LPDWORD written);
  static BOOL WINAPI StartDoc(HANDLE h, LPWSTR printer, DWORD jobId, DWORD level, LPBYTE docInfo);
  static BOOL WINAPI EndDoc(HANDLE h);
  static BOOL WINAPI Read(HANDLE h, LPBYTE data, DWORD size, LPDWORD read);
  static BOOL WINAPI Control(HANDLE h, DWORD code, LPWSTR name, LPWSTR in, DWORD inSize, LPWSTR out, DWORD outSize,
                             LPDWORD returned);
  bool Step(std::deque<PortStep>& steps, DWORD asked, DWORD* moved);

  MONITOR2 table_{};
  sim::SimPrinter* printer_ = nullptr;
};

}  // namespace lmtest
