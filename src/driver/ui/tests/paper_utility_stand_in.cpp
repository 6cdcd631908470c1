// The paper page tests' utility library, copied to where the page loads the utility API from (the "3"
// folder of the printer-driver directory). It answers the tape-width queries with the status block the
// test planted in "tape_answer.bin" beside it (no file: the printer did not answer) and appends each
// call to "tape_calls.txt" as "<export> <printer> <size>[ <mode>]".
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

std::u16string Folder() {
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    return {};
  return std::u16string(folder) + u"\\3\\";
}

void Record(const std::string& line) {
  std::u16string path = Folder() + u"tape_calls.txt";
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(f);
}

std::string Ascii(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 0x80 ? *text : '?');
  return out;
}

int Answer(BYTE* block, DWORD size) {
  std::u16string path = Folder() + u"tape_answer.bin";
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  std::vector<BYTE> bytes(size);
  DWORD read = 0;
  BOOL ok = ReadFile(f, bytes.data(), size, &read, nullptr);
  CloseHandle(f);
  if (!ok) return 0;
  for (DWORD i = 0; i < read; ++i) block[i] = bytes[i];
  return 1;
}

}  // namespace

DLLEXPORT int WINAPI GetTapeWidth3W(LPCWSTR printer, BYTE* block, DWORD size, DWORD mode) {
  Record("GetTapeWidth3W " + Ascii(printer) + " " + std::to_string(size) + " " + std::to_string(mode) + "\n");
  return Answer(block, size);
}

DLLEXPORT int WINAPI GetTapeWidth2W(LPCWSTR printer, BYTE* block, DWORD size) {
  Record("GetTapeWidth2W " + Ascii(printer) + " " + std::to_string(size) + "\n");
  return Answer(block, size);
}
