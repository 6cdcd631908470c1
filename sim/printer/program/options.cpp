#include "options.h"

#include <cctype>
#include <charconv>

namespace sim::program {
namespace {

bool Number(const std::string& text, long min, long max, long* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && *out >= min && *out <= max;
}

// A port name that is also a plain file name: letters and digits.
bool PortName(const std::string& name) {
  if (name.empty() || name.size() > 31) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* out, std::string* error) {
  bool model = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) {
      *error = "missing value after " + a;
      return false;
    }
    const std::string& v = args[++i];
    long n = 0;
    bool ok = true;
    if (a == "--model") {
      ok = v == "A" || v == "B";
      out->service.model = v == "B" ? Model::kB : Model::kA;
      model = ok;
    } else if (a == "--device") {
      ok = PortName(v);
      out->devices.push_back(v);
    } else if (a == "--tcp") {
      ok = Number(v, 0, 65535, &n);
      out->tcpPort = static_cast<int>(n);
    } else if (a == "--buffer") {
      ok = Number(v, 1, 1 << 24, &n);
      out->service.buffer = static_cast<size_t>(n);
    } else if (a == "--reset-polls") {
      ok = Number(v, 0, 1000, &n);
      out->service.resetPolls = static_cast<int>(n);
    } else if (a == "--run-reads") {
      ok = Number(v, 1, 1000, &n);
      out->service.runReads = static_cast<int>(n);
    } else if (a == "--receive-while-stopped") {
      ok = Number(v, 0, 1, &n);
      out->service.receiveWhileStopped = n == 1;
    } else if (a == "--print-ms") {
      ok = Number(v, 1, 60000, &n);
      out->printMs = static_cast<int>(n);
    } else if (a == "--address") {
      out->address = v;
    } else if (a == "--output") {
      out->service.output = v;
    } else if (a == "--received") {
      out->service.received = v;
    } else if (a == "--faults") {
      out->faults = v;
    } else if (a == "--control") {
      out->control = v;
    } else if (a == "--ready") {
      out->ready = v;
    } else if (a == "--machine") {
      out->machine = v;
    } else {
      *error = "unknown option " + a;
      return false;
    }
    if (!ok) {
      *error = "cannot use " + a + " " + v;
      return false;
    }
  }
  if (!model) *error = "--model A or B is required";
  else if (out->devices.empty() && !out->tcpPort) *error = "nothing to serve: give --device or --tcp";
  return error->empty();
}

}  // namespace sim::program
