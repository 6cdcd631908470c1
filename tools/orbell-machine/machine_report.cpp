#include "machine_report.h"

#include "base/utf16.h"

#include <windows.h>

#include <fstream>
#include <string>

namespace orbell_machine {
namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string utf8(std::u16string_view s) { return winplat::to_utf8(s); }

void print_settings(std::ostream& out, const std::filesystem::path& root) {
  std::ifstream in(root / "machine.ini");
  std::string line, section;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line;
      continue;
    }
    out << "  " << section << ' ' << line << '\n';
  }
}

void print_top_folders(std::ostream& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(u"C:\\*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) out << "  C:\\" << utf8(data.cFileName) << '\n';
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

}  // namespace orbell_machine
