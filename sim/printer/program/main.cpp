// orbell-printer: a simulated label printer of model A or B on the machine's device channels and network.
// It serves the device channel of each --device port and/or a raw TCP port, prints on the machine's
// scaled clock, writes its labels to --output, takes a fault script from --faults, and runs the actions
// added as lines to the --control file ("close cover", "load 12 mm tape", a condition to raise, "quit").
#include <windows.h>
#include <winplat/control.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device_server.h"
#include "options.h"
#include "tcp_server.h"
#include "usb_device.h"

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stop = 0;
constexpr DWORD kControlPollMs = 20;

void OnSignal(int) { g_stop = 1; }

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Written whole under another name, then renamed, so a reader never sees half of it.
bool WriteReady(const std::string& path, const std::string& text) {
  std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  return !ec;
}

// Runs the control file's lines added since the last look; false once a line says "quit".
bool RunControl(sim::PrinterService& service, const std::string& path, size_t* done) {
  std::string text;
  if (path.empty() || !ReadFile(path, &text)) return true;
  std::istringstream lines(text);
  std::string line;
  for (size_t i = 0; std::getline(lines, line); ++i) {
    if (i < *done) continue;
    if (lines.eof() && text.back() != '\n') break;  // a line still being written
    *done = i + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty()) continue;
    if (line == "quit") return false;
    std::string error;
    if (!service.Command(line, &error)) std::fprintf(stderr, "orbell-printer: %s\n", error.c_str());
  }
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "orbell-printer: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sim::program::Options options;
  std::string error;
  if (!sim::program::ParseOptions({argv + 1, argv + argc}, &options, &error)) {
    std::fprintf(stderr, "orbell-printer: %s\n%s", error.c_str(), sim::program::kUsage);
    return 2;
  }
  if (!options.machine.empty()) winplat::UseMachine(options.machine);
  sim::PrinterService service(options.service);
  if (!options.faults.empty()) {
    std::string script;
    if (!ReadFile(options.faults, &script)) return Fail("cannot read the fault script " + options.faults);
    if (!service.SetFaultScript(script, &error)) return Fail(options.faults + ": " + error);
  }
  std::string ready;
  fs::path devices = winplat::MachineRoot() / "run" / "devices";
  for (const std::string& port : options.devices) {
    if (!sim::program::ServeDevice(service, devices / port, &error)) return Fail(error);
    ready += "device=" + port + "\n";
  }
  if (options.tcpPort) {
    int port = sim::program::ServeTcp(service, options.address, *options.tcpPort, &error);
    if (port == 0) return Fail(error);
    ready += "tcp=" + std::to_string(port) + "\n";
  }
  // Plugged in once every channel listens, so the machine never lists a printer that cannot answer.
  for (size_t i = 0; i < options.devices.size(); ++i)
    if (!sim::program::PlugUsbDevice(options.service.model, options.devices[i], sim::program::UsbSerial(options, i)))
      return Fail("cannot plug " + options.devices[i] + " into the device tree");
  if (!options.ready.empty() && !WriteReady(options.ready, ready)) return Fail("cannot write " + options.ready);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  size_t done = 0;
  ULONGLONG printed = GetTickCount64();
  while (!g_stop && RunControl(service, options.control, &done)) {
    Sleep(kControlPollMs);
    if (GetTickCount64() - printed < static_cast<ULONGLONG>(options.printMs)) continue;
    service.Tick();
    printed = GetTickCount64();
  }
  for (size_t i = 0; i < options.devices.size(); ++i) {
    std::error_code ec;
    fs::remove(devices / options.devices[i], ec);
    sim::program::UnplugUsbDevice(options.service.model, sim::program::UsbSerial(options, i));
  }
  std::string outputError = service.outputError();
  int code = outputError.empty() ? 0 : Fail(outputError);
  std::fflush(nullptr);
  std::_Exit(code);  // connection threads are still blocked in their reads
}
