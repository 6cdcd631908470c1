#include "ipckern_fixture.h"

#include <sstream>

#include "testkit/files.h"
#include "testkit/strings.h"

namespace ipckern {

void ProcessTest::SetUp() {
  testkit::MachineTest::SetUp();
  ASSERT_EQ(testkit::install_program(IPCKERN_PROBE, kProbeFolder), kProbe);
}

std::string ProcessTest::Report::operator[](const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? "(missing)" : it->second;
}

std::optional<ProcessTest::Report> ProcessTest::read_report(std::u16string_view path) const {
  auto bytes = testkit::read_file(path);
  if (!bytes) return std::nullopt;
  Report r;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  for (std::string line; std::getline(in, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "arg")
      r.args.push_back(value);
    else
      r.values.emplace(key, value);
  }
  return r;
}

std::u16string ProcessTest::probe_command(std::initializer_list<std::u16string> steps) {
  std::u16string line = u"\"" + std::u16string(kProbe) + u"\"";
  for (const auto& step : steps)
    line += (step.find(u' ') == std::u16string::npos ? u" " : u" \"") + step +
            (step.find(u' ') == std::u16string::npos ? u"" : u"\"");
  return line;
}

}  // namespace ipckern
