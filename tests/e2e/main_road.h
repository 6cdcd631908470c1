// The main road of a label job across real processes: the option service program (ZPSOUSVR.exe) with its
// session manager in the user's session, which starts the model's real status monitor for each job; the
// simulated printer on USB001 recording what its channel was handed; the spooler service program with the
// USB port monitor and the model's language monitor; and the application's document drawn through the
// graphics driver with a chosen DEVMODE. What the printer took, printed and what the status monitor
// served are read back for the test.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/common/private_devmode.h"
#include "printer/received_log.h"
#include "printer_process.h"
#include "testkit/machine_test.h"
#include "testkit/spooler.h"
#include "testkit/stream_decoder.h"

namespace e2e_test {

// One command the status monitor served, as its debugger line gives it.
struct ServedCommand {
  DWORD code = 0;
  DWORD values[2] = {};
  DWORD params[3] = {};
  DWORD result = 0, value = 0;
};

// The job's end as the spooler holds it.
struct JobEnd {
  bool found = false;
  DWORD status = 0;  // JOB_STATUS_*
};

// The printer's packets in the order taken: settings, per label L .. raster .. FF, the job end.
struct ReceivedStream {
  std::vector<uint8_t> bytes;             // every byte taken, in order
  std::vector<uint32_t> writes;           // the size of each data write offered
  int startDocs = 0, endDocs = 0, resets = 0;
  std::string walk_error;                 // where the walk of the bytes stopped; empty when whole
  std::vector<std::string> packets;       // "C", "L", "raster", "FF", "job end", ... in order
  std::vector<std::vector<uint8_t>> setting_packets;  // the whole ESC { packets
};

class MainRoad : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The printer's arguments beyond model, device and capture (a tape, a fault script file, ...).
  virtual std::vector<std::string> PrinterArgs() const { return {}; }
  // Whether the option service program runs (its manager starting the status monitor); the restart
  // tool is in the system folder either way.
  virtual bool WithOptionService() const { return true; }
  // The program the session manager starts as the model's status monitor (under the real one's name).
  virtual std::string StatusMonitorProgram() const { return STATUS_MONITOR_PROGRAM; }
  // Whether the option service program runs as the service (LocalSystem, as installed) rather than in
  // console mode as the test's account: only the service reaches request servers of the spooler service.
  virtual bool OptionServiceAsService() const { return false; }
  // Machine settings the spooler service program reads at its start ([spooler] ...).
  virtual void BeforeSpooler() {}

  // The user's document of `pages` labels drawn with the printer's DEVMODE as `edit` leaves it; the
  // job's spooled bytes. `escape` sends the private escape's job data when set (size 1588).
  struct Document {
    int pages = 2;
    int paperCode = 263;  // 24 mm tape, as the printer has loaded unless told otherwise
    int lengthMm = 20;    // the label's length; 0: the driver's own
    bool tapeQuestion = false;      // the job asks the user to confirm the loaded tape
    bool settingsQuestion = false;  // ... and its print settings
    int copies = 1;
    std::function<void(PRIVATE_DEVMODE&)> edit;
    std::vector<uint8_t> escape;
    std::u16string name = u"Labels";
  };
  std::vector<uint8_t> Print(const Document& document);
  // Waits (bounded) until the spooler is done with the job: printed, complete or gone.
  JobEnd WaitJobEnd(DWORD job);
  DWORD last_job() const { return job_; }

  // What the printer took, whole or of one document (0: the first since the printer started).
  ReceivedStream Received() const;
  ReceivedStream ReceivedDocument(int document) const;
  std::vector<ServedCommand> Served() const;
  // The codes of the commands served, in order.
  std::vector<DWORD> ServedCodes() const;

  // The labels the printer printed, compared as pictures with the spooled stream's labels cut to
  // `printable` dots across (0: as spooled), `copies` times over.
  void ExpectPrintedAsSpooled(const testkit::DecodedStream& spooled, int copies, int printable);
  // The same with the blank tape of feeds between the labels left out.
  void ExpectPrintedAsSpooledWithFeeds(const testkit::DecodedStream& spooled, int copies, int printable);
  // The dots across that the loaded 24 mm tape prints: 20.2 mm between its edge margins at the job's dpi.
  static int Printable24mm(const testkit::DecodedStream& spooled) { return 202 * spooled.header.dpi / 254; }
  // 12 mm tape: 10.2 mm between its margins.
  static int Printable12mm(const testkit::DecodedStream& spooled) { return 102 * spooled.header.dpi / 254; }
  // The message boxes other processes showed (the status monitor's, the spooler's notices), oldest first.
  std::vector<std::u16string> MessagesShown() const;

  static const char16_t* PrinterName();
  // The names the spooler publishes the printer under, which the language monitor's request servers and
  // the utility API read: this computer's.
  static void PublishDirectoryNames();
  // The open printer's level-2 information read, changed by `edit` and set back.
  static void EditPrinterInfo(HANDLE printer, const std::function<void(PRINTER_INFO_2W&)>& edit);
  // The printer moved to another port.
  static void MovePrinterTo(const char16_t* port);
  // A built library copied into the driver folder's "3" (where the UI library finds the utility
  // library), under `name` or its own file name; its machine path.
  std::u16string CopyIntoDriverFolder3(const std::filesystem::path& file, std::u16string name = {}) const;

  sim_test::PrinterProcess printer_;
  testkit::SpoolerService spooler_;
  std::filesystem::path received_;
  int width_ = 0, height_ = 0;

 private:
  void InstallOptionService();
  void StartManager();
  void InstallPrinter();

  HANDLE broker_ = nullptr, manager_ = nullptr;
  bool brokerService_ = false;
  DWORD job_ = 0;
};

}  // namespace e2e_test
