/*
 * Brings up a whole printing machine for each test and reads back what passed through it. SetUp
 * registers the monitors, starts the option service where asked for, the simulated printer and the
 * spooler, and adds the printer last, since that needs the spooler; TearDown ends them again.
 * Print draws a document through the graphics driver and gives the spooled bytes, and WaitJobEnd
 * follows the job. What came out is read from the printer's received file, the debugger's lines
 * and the UI log, while the ExpectPrinted methods compare the label pictures with ones rendered
 * from the spooled data.
 */
#include "main_road.h"

#include <winplat/control.h>
#include <winplat/gdi_printer_dc.h>
#include <winplat/spool_control.h>
#include <winplat/ui_agent_control.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_server.h"
#include "tape_image.h"
#include "testkit/debug_log.h"
#include "testkit/drawn_labels.h"
#include "testkit/processes.h"
#include "testkit/services.h"
#include "testkit/spool.h"

namespace fs = std::filesystem;

namespace e2e_test {
namespace {

#if defined(ORBELL_MODEL_A)
// The letter goes to the simulated printer's command line, the enum gives the decoder its job
// header size, and the name is the printer in the spooler. They have to mean the same model, or
// WalkPackets would step over headers by a wrong size.
constexpr const char* kModel = "A";
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kA;
constexpr char16_t kPrinter[] = u"ORBELL VT-M3100";
#else
constexpr const char* kModel = "B";
constexpr testkit::PrinterModel kDecoderModel = testkit::PrinterModel::kB;
constexpr char16_t kPrinter[] = u"ORBELL VT-M220";
#endif
// Used twice: to register the monitor and as pMonitorName of the driver. The two have to match for
// the spooler to tie the driver to this monitor.
constexpr char16_t kLanguageMonitor[] = u"ORBELL Language Monitor";
constexpr char16_t kUsbMonitor[] = u"USB Monitor";
constexpr char16_t kProgramFolder[] = u"C:\\Program Files\\Orbell";
constexpr char16_t kOptionService[] = u"ZpsOuService";
// Bounds of the waits for other processes: never reached when the road is sound.
constexpr DWORD kProcessWaitMs = 60000;
constexpr DWORD kJobWaitMs = 120000;

// A file that cannot be opened gives an empty vector and no failure. Where label pictures are
// compared the expected one has just been written, so a missing label shows as a difference.
std::vector<char> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The DLL is copied first because AddMonitorW is given only its file name, which is looked for in
// System32. A failed ASSERT leaves just this function, so the caller has to ask HasFatalFailure.
void RegisterMonitor(const char16_t* name, const fs::path& library, const fs::path& system32) {
  std::u16string file = library.filename().u16string();
  fs::copy_file(library, system32 / file, fs::copy_options::overwrite_existing);
  MONITOR_INFO_2W info{const_cast<LPWSTR>(name), nullptr, file.data()};
  ASSERT_TRUE(AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
}

// The packets of what the printer took, walked as the printer reads them.
void WalkPackets(ReceivedStream& r) {
  const std::vector<uint8_t>& b = r.bytes;
  // Each turn consumes one whole item or stops with walk_error, which keeps the packets found so
  // far. The next item can only be found from the size of the last, so no byte may be skipped.
  for (size_t at = 0; at < b.size();) {
    if (b[at] == 0x0C) {
      r.packets.emplace_back("FF");
      ++at;
    } else if (b[at] == 0x00) {  // the padding that follows a soft reset
      // A run of zeros counts as one entry, however long.
      if (r.packets.empty() || r.packets.back() != "padding") r.packets.emplace_back("padding");
      ++at;
    } else if (b[at] == 0x1B && at + 1 < b.size() && b[at + 1] == '{') {
      if (at + 3 >= b.size()) return void(r.walk_error = "a short packet at " + std::to_string(at));
      // The length byte counts what follows it, and ESC, '{' and the length itself add three: 1B
      // 7B 03 77 77 7D has n = 3 and is 6 bytes long.
      size_t n = b[at + 2], size = n + 3;
      if (at + size > b.size()) return void(r.walk_error = "a packet past the end at " + std::to_string(at));
      uint8_t command = b[at + 3];
      if (command == '{') {  // a job header: its own size, whatever its length byte says
        r.packets.emplace_back("job header");
        at += testkit::JobHeaderSize(kDecoderModel);
        continue;
      }
      // A 0x40 packet of another length is listed by its character, '@'.
      bool jobEnd = command == 0x40 && n == 3;
      r.packets.emplace_back(jobEnd ? "job end" : std::string(1, static_cast<char>(command)));
      // Job ends are kept here too; job headers are not, as they went on to the next turn above.
      r.setting_packets.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(at),
                                     b.begin() + static_cast<std::ptrdiff_t>(at + size));
      at += size;
    } else if (b[at] == 0x1B && at + 1 < b.size() && b[at + 1] == '.') {
      if (at + 8 > b.size()) return void(r.walk_error = "a short raster block at " + std::to_string(at));
      size_t dots = b[at + 6] | (b[at + 7] << 8), lines = b[at + 5];
      // Eight header bytes, then each line padded to whole bytes: 100 dots in 2 lines take 8 + 13
      // * 2 = 34.
      size_t size = 8 + (dots + 7) / 8 * lines;
      if (at + size > b.size()) return void(r.walk_error = "a raster block past the end at " + std::to_string(at));
      // Blocks that follow each other make one entry, so the list does not depend on how the lines
      // were split.
      if (r.packets.empty() || r.packets.back() != "raster") r.packets.emplace_back("raster");
      at += size;
    } else {
      return void(r.walk_error = "a stray byte " + std::to_string(b[at]) + " at " + std::to_string(at));
    }
  }
}

}  // namespace

const char16_t* MainRoad::PrinterName() { return kPrinter; }

void MainRoad::SetUp() {
  MachineTest::SetUp();
  ASSERT_TRUE(CouInitLibrary());
  fs::path system32 = host(u"C:\\Windows\\System32");
  fs::create_directories(system32);
  // Registered before the spooler is started, so that it loads both when it comes up.
  RegisterMonitor(kUsbMonitor, USB_MONITOR_DLL, system32);
  RegisterMonitor(kLanguageMonitor, LANGMON_DLL, system32);
  ASSERT_FALSE(testkit::install_program(RESTART_TOOL, u"C:\\Windows\\System32", u"ZPSOuRestart64A.exe").empty());
  if (WithOptionService()) InstallOptionService();
  // Covers the helpers above: their failed ASSERTs returned only from themselves.
  if (HasFatalFailure()) return;
  received_ = root() / "received.bin";
  // A finished run shows its printing phase for a few status reads, so the monitor's completion wait
  // sees it even when its sending checks read the status after the job's end.
  std::vector<std::string> args{"--model",  kModel, "--device",   "USB001",
                                "--received", received_.string(), "--run-reads", "3"};
  for (const std::string& a : PrinterArgs()) args.push_back(a);
  std::string error;
  ASSERT_TRUE(printer_.Start(args, &error)) << error;
  BeforeSpooler();
  ASSERT_TRUE(spooler_.start_program(SPOOLSV_EXE)) << GetLastError();
  InstallPrinter();
}

void MainRoad::TearDown() {
  // The spooler goes first, so that nothing is still sending when the printer stops.
  spooler_.stop();
  printer_.Stop();
  if (manager_) {
    // CreateEventW opens the event if it exists already. Being manual-reset it stays set, so it
    // also reaches other waiters, such as the answering status monitor.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceStopEvent");
    SetEvent(stop);
    EXPECT_EQ(WaitForSingleObject(manager_, kProcessWaitMs), WAIT_OBJECT_0) << "the session manager did not end";
    CloseHandle(stop);
    CloseHandle(manager_);
  }
  if (brokerService_) testkit::stop_and_delete_service(u"ZpsOuService", kProcessWaitMs);
  if (broker_) {
    // The service run as a console program has a stop event of its own; broker_ is set only in
    // that case.
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleStop");
    SetEvent(stop);
    EXPECT_EQ(WaitForSingleObject(broker_, kProcessWaitMs), WAIT_OBJECT_0) << "the option service did not end";
    CloseHandle(stop);
    CloseHandle(broker_);
  }
  if (brokerService_) testkit::stop_and_delete_service(kOptionService, kProcessWaitMs);
  MachineTest::TearDown();
}

// The option service program and the model's status monitor in the package's folder; the service
// listening, then its manager in the user's session.
void MainRoad::InstallOptionService() {
  std::u16string broker = testkit::install_program(BROKER_PROGRAM, kProgramFolder);
  ASSERT_FALSE(broker.empty());
  // Installed under the real monitor's file name, whatever program StatusMonitorProgram() gives,
  // so that a test can put another in its place.
  ASSERT_FALSE(testkit::install_program(StatusMonitorProgram(), kProgramFolder,
                                        fs::path(STATUS_MONITOR_PROGRAM).filename().u16string())
                   .empty());
  if (OptionServiceAsService()) {
    testkit::create_and_start_service(kOptionService, u"Orbell Series Driver Option UI Manager",
                                      u"\"" + broker + u"\"", kProcessWaitMs, &brokerService_);
    if (HasFatalFailure()) return;
  } else {
    // Created before the program starts, so that its signal cannot be missed.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleReady");
    testkit::Process console = testkit::start_process(u"\"" + broker + u"\" -console");
    ASSERT_TRUE(console) << GetLastError();
    // The fixture needs a handle of its own, since the Process object lasts only to the end of
    // this block; TearDown waits on it and closes it.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), console.handle(), GetCurrentProcess(), &broker_, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(WaitForSingleObject(ready, kProcessWaitMs), WAIT_OBJECT_0) << "the option service did not listen";
    CloseHandle(ready);
  }
  testkit::Process manager = testkit::start_process(u"\"" + broker + u"\" -uimanage");
  ASSERT_TRUE(manager) << GetLastError();
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), manager.handle(), GetCurrentProcess(), &manager_, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  // The service counts the servers registered with it: the manager's is the first.
  for (DWORD waited = 0; waited < kProcessWaitMs && CouCallServerProcEx(2) == 0; waited += 20) Sleep(20);
  ASSERT_GE(CouCallServerProcEx(2), 1u) << "the session manager did not register";
}

// The model's graphics driver naming the language monitor, on USB001, keeping printed jobs to be read.
void MainRoad::InstallPrinter() {
  // This call names no language monitor, so the driver is registered again below under the
  // printer's name with a DRIVER_INFO_3W, which has a field for it.
  ASSERT_TRUE(winplat::InstallPrinterDriver(GDI_DRIVER_DLL, u"Placement Driver", u"ORBUI.DLL", u"ORB.GPD"))
      << GetLastError();
  std::u16string dll = fs::path(GDI_DRIVER_DLL).filename().u16string(), config = u"ORBUI.DLL", data = u"ORB.GPD",
                 driver = kPrinter, monitor = kLanguageMonitor;
  DRIVER_INFO_3W info{};
  // Version 3 is the user-mode driver kind, whose files lie in the driver folder's "3" subfolder.
  info.cVersion = 3;
  info.pName = driver.data();
  info.pDriverPath = dll.data();
  info.pConfigFile = config.data();
  info.pDataFile = data.data();
  info.pMonitorName = monitor.data();
  ASSERT_TRUE(AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES))
      << GetLastError();
  ASSERT_TRUE(winplat::InstallPrinter(kPrinter, kPrinter, u"USB001")) << GetLastError();
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &admin)) << GetLastError();
  // Without this attribute the spooler deletes a job once it is printed, and Print could find its
  // bytes gone.
  EditPrinterInfo(h, [](PRINTER_INFO_2W& info) { info.Attributes |= PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS; });
  ClosePrinter(h);
}

void MainRoad::EditPrinterInfo(HANDLE printer, const std::function<void(PRINTER_INFO_2W&)>& edit) {
  DWORD needed = 0;
  // Meant to fail: it only asks for the size, which includes the strings and structures the record
  // points to.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, buffer.data(), needed, &needed)) << GetLastError();
  // The edit may point a field at memory outside the buffer; that memory has to stay valid until
  // SetPrinterW returns.
  edit(*reinterpret_cast<PRINTER_INFO_2W*>(buffer.data()));
  EXPECT_TRUE(SetPrinterW(printer, 2, buffer.data(), 0)) << GetLastError();
}

void MainRoad::MovePrinterTo(const char16_t* port) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
  EditPrinterInfo(h, [port](PRINTER_INFO_2W& info) { info.pPortName = const_cast<LPWSTR>(port); });
  ClosePrinter(h);
}

std::vector<uint8_t> MainRoad::Print(const Document& document) {
  HANDLE printer = nullptr;
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer, nullptr));
  auto buffer = std::make_unique<DEVMODE_BUFFER>();
  EXPECT_TRUE(ReadAndMergeDevMode(buffer.get(), nullptr, printer, kPrinter));
  ClosePrinter(printer);
  buffer->dm.confirmTapeWidth = document.tapeQuestion ? 1 : 0;
  buffer->dm.confirmSettings = document.settingsQuestion ? 1 : 0;
  buffer->dm.dmPublic.dmFields |= DM_COPIES;
  buffer->dm.dmPublic.dmCopies = static_cast<short>(document.copies);
  DEVMODEW& pub = buffer->dm.dmPublic;
  pub.dmFields |= DM_PAPERSIZE;
  pub.dmPaperSize = static_cast<short>(document.paperCode);
  if (document.lengthMm) {
    pub.dmFields |= DM_PAPERLENGTH;
    // In tenths of a millimetre: 50 mm is 500. The field is a short, so 3276 mm is the longest
    // that fits.
    pub.dmPaperLength = static_cast<short>(document.lengthMm * 10);
    SetCustomLength(&buffer->dm, FindTapeRow(pub.dmPaperSize), document.lengthMm * 10);
  }
  if (document.edit) document.edit(buffer->dm);
  auto dc = winplat::PrinterDC::Create(kPrinter, &buffer->dm.dmPublic);
  EXPECT_NE(dc, nullptr) << GetLastError();
  // EXPECT does not stop, and ASSERT cannot be used in a function that returns a value.
  if (!dc) return {};
  width_ = static_cast<int>(dc->gdi_info().ulHorzRes);
  height_ = static_cast<int>(dc->gdi_info().ulVertRes);
  DOCINFOW doc{sizeof(DOCINFOW), document.name.c_str(), nullptr, nullptr, 0};
  int job = dc->start_doc(&doc);
  EXPECT_GT(job, 0);
  job_ = job > 0 ? static_cast<DWORD>(job) : 0;
  if (!document.escape.empty()) {
    std::vector<uint8_t> in(4, 0);
    in[0] = 1;
    in.insert(in.end(), document.escape.begin(), document.escape.end());
    EXPECT_EQ(dc->escape(10001, static_cast<ULONG>(in.size()), in.data(), 0, nullptr), 1);
  }
  for (int page = 0; page < document.pages; ++page) {
    EXPECT_GT(dc->start_page(), 0);
    testkit::draw_label_page(dc->band_bitmap(), page, width_, height_);
    EXPECT_GT(dc->end_page(), 0);
  }
  EXPECT_GT(dc->end_doc(), 0);
  dc.reset();
  return testkit::job_bytes(job_);
}

JobEnd MainRoad::WaitJobEnd(DWORD job) {
  JobEnd end;
  for (DWORD waited = 0; waited < kJobWaitMs; waited += 20) {
    // Cleared at each poll, so that a job that has left the queue is reported as gone and not with
    // its last status.
    end = {};
    for (const winplat::SpoolJob& j : testkit::list_jobs(kPrinter))
      if (j.id == job) end = {true, j.status};
    if (!end.found) return end;
    bool done = end.status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE | JOB_STATUS_DELETED | JOB_STATUS_ERROR);
    // A status of PRINTED with PRINTING still set, 0x90, goes on waiting.
    if (done && !(end.status & JOB_STATUS_PRINTING)) return end;
    Sleep(20);
  }
  ADD_FAILURE() << "job " << job << " did not end within " << kJobWaitMs << " ms (status 0x" << std::hex
                << end.status << ")";
  return end;
}

ReceivedStream MainRoad::Received() const { return ReceivedDocument(-1); }

ReceivedStream MainRoad::ReceivedDocument(int document) const {
  ReceivedStream r;
  // Before the first start of a document the index is -1, so what came earlier is only in
  // Received(). Document 1 runs from the second start up to the third.
  int at = -1;
  for (const sim::ReceivedEvent& e : sim::ReadReceivedLog(received_.string())) {
    if (e.kind == sim::ReceivedKind::kStartDoc) ++at;
    if (document >= 0 && at != document) continue;
    switch (e.kind) {
      case sim::ReceivedKind::kData:
        r.writes.push_back(e.offered);
        r.bytes.insert(r.bytes.end(), e.taken.begin(), e.taken.end());
        break;
      case sim::ReceivedKind::kStartDoc:
        ++r.startDocs;
        break;
      case sim::ReceivedKind::kEndDoc:
        ++r.endDocs;
        break;
      case sim::ReceivedKind::kSoftReset:
        ++r.resets;
        break;
    }
  }
  WalkPackets(r);
  return r;
}

std::vector<ServedCommand> MainRoad::Served() const {
  std::vector<ServedCommand> served;
  for (const testkit::DebugLine& line : testkit::debug_log()) {
    ServedCommand c;
    unsigned v[9] = {};
    // All eight numbers have to be there, so the "statusmon: text" lines are passed over.
    if (std::sscanf(line.text.c_str(), "statusmon: command %u values %u %u params %u %u %u result %u value %u", &v[0],
                    &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 8)
      continue;
    c.code = v[0];
    c.values[0] = v[1], c.values[1] = v[2];
    c.params[0] = v[3], c.params[1] = v[4], c.params[2] = v[5];
    c.result = v[6], c.value = v[7];
    served.push_back(c);
  }
  return served;
}

std::vector<std::u16string> MainRoad::MessagesShown() const {
  std::vector<std::u16string> texts;
  for (const winplat::UiLogEntry& e : winplat::ReadUiLog())
    if (e.kind == "messagebox" || e.kind == "wtsmessage") texts.push_back(e.text);
  return texts;
}

std::vector<DWORD> MainRoad::ServedCodes() const {
  std::vector<DWORD> codes;
  for (const ServedCommand& c : Served()) codes.push_back(c.code);
  return codes;
}

namespace {

// A label as a tape of `printable` dots across prints it: longer lines cut there, the last byte's
// unused dots cleared.
testkit::DecodedLabel Clipped(testkit::DecodedLabel label, int printable) {
  if (printable <= 0) return label;
  for (testkit::RasterLine& line : label.lines) {
    if (line.dots <= printable) continue;
    line.dots = printable;
    line.bits.resize(static_cast<size_t>(printable + 7) / 8);
    // The first dots are the high bits: with 100 printable dots, 13 bytes are left and 100 % 8 =
    // 4, so the mask is 0xF0.
    if (printable % 8) line.bits.back() &= static_cast<uint8_t>(0xFF00 >> (printable % 8));
  }
  return label;
}

}  // namespace

void MainRoad::ExpectPrintedAsSpooled(const testkit::DecodedStream& spooled, int copies, int printable) {
  size_t n = spooled.labels.size();
  ASSERT_TRUE(printer_.WaitForLabels(static_cast<int>(n) * copies)) << printer_.LabelLog();
  EXPECT_EQ(printer_.LabelCount(), static_cast<int>(n) * copies) << printer_.LabelLog();
  for (size_t k = 0; k < n * static_cast<size_t>(copies); ++k) {
    testkit::DecodedStream one;
    // Copies come as whole sets: with 2 labels and 2 copies, k = 0 to 3 takes labels 0, 1, 0, 1.
    one.labels.push_back(Clipped(spooled.labels[k % n], printable));
    fs::path expected = root() / ("expected-" + std::to_string(k) + ".png");
    std::string error;
    ASSERT_TRUE(tape_image::WritePng(tape_image::RenderTape(one), expected.string(), &error)) << error;
    char name[32];
    std::snprintf(name, sizeof name, "label-%03zu.png", k + 1);
    EXPECT_EQ(FileBytes(printer_.output() / name), FileBytes(expected)) << name;
  }
}

// Takes the picture names from the log instead of counting them up, so entries with an empty name
// are passed over. It does not wait for labels, so call it once they are printed.
void MainRoad::ExpectPrintedAsSpooledWithFeeds(const testkit::DecodedStream& spooled, int copies, int printable) {
  std::vector<std::string> pictures;
  const std::string log = printer_.LabelLog(), key = "\"png\": \"";
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at)) {
    at += key.size();
    std::string name = log.substr(at, log.find('"', at) - at);
    if (!name.empty()) pictures.push_back(name);
  }
  size_t n = spooled.labels.size();
  ASSERT_EQ(pictures.size(), n * static_cast<size_t>(copies)) << log;
  for (size_t k = 0; k < pictures.size(); ++k) {
    testkit::DecodedStream one;
    one.labels.push_back(Clipped(spooled.labels[k % n], printable));
    fs::path expected = root() / ("expected-" + std::to_string(k) + ".png");
    std::string error;
    ASSERT_TRUE(tape_image::WritePng(tape_image::RenderTape(one), expected.string(), &error)) << error;
    EXPECT_EQ(FileBytes(printer_.output() / pictures[k]), FileBytes(expected)) << pictures[k];
  }
}

void MainRoad::PublishDirectoryNames() {
  WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD chars = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &chars));
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
  // chars comes back without the terminator, which REG_SZ data includes: 8 characters give 18
  // bytes.
  DWORD bytes = (chars + 1) * sizeof(WCHAR);
  for (const char16_t* value : {u"serverName", u"shortServerName"})
    EXPECT_EQ(SetPrinterDataExW(h, u"DsSpooler", value, REG_SZ, reinterpret_cast<LPBYTE>(computer), bytes),
              static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
}

std::u16string MainRoad::CopyIntoDriverFolder3(const fs::path& file, std::u16string name) const {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  const std::u16string three = std::u16string(folder) + u"\\3\\";
  fs::create_directories(host(three));
  const std::u16string target = three + (name.empty() ? file.filename().u16string() : name);
  fs::copy_file(file, host(target), fs::copy_options::overwrite_existing);
  // The path as Windows programs know it, which LoadLibraryW takes, not the host's.
  return target;
}

}  // namespace e2e_test
