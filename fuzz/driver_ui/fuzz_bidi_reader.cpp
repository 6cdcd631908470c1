// A bidi document is outside input (the spooler's, a printer's, a file): whatever its text, the reader
// fills at most its capacity of entries and leaves every text terminated inside its field.
#include <bidispl.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/ui/bidi_schema_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

template <size_t N>
void RequireTerminated(const WCHAR (&text)[N]) {
  Require(std::char_traits<char16_t>::find(text, N, u'\0') != nullptr);
}

void Check(const BIDI_SCHEMA_ENTRY* entries, int count, int capacity) {
  Require(count >= 0 && count <= capacity);
  for (int i = 0; i < count; ++i) {
    const BIDI_SCHEMA_ENTRY& e = entries[i];
    RequireTerminated(e.path);
    RequireTerminated(e.oid);
    for (const auto& lookup : e.lookups) RequireTerminated(lookup);
    Require(e.type >= BIDI_NULL && e.type <= BIDI_BLOB);
    if (e.type == BIDI_STRING || e.type == BIDI_TEXT) RequireTerminated(e.value.text);
    Require(e.refreshInterval <= 0 || e.refreshInterval >= 20);  // 0 only without the attribute
  }
}

std::u16string Utf16Of(const uint8_t* data, size_t size) {
  std::u16string s(size / 2, u'\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return s;
}

// Latin-1 bytes as characters: short inputs reach markup quickly.
std::u16string Latin1Of(const uint8_t* data, size_t size) { return std::u16string(data, data + size); }

std::filesystem::path g_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string root = (std::filesystem::temp_directory_path() / "orbell-fuzz-bidi-XXXXXX").string();
  if (!mkdtemp(root.data())) std::abort();
  static std::string machine = root;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(machine, ec);
  });
  winplat::UseMachine(root);
  g_file = winplat::MachineRoot() / "drive_c" / "bidi.xml";
  std::filesystem::create_directories(g_file.parent_path());
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) std::abort();
  return 0;
}

// The first byte picks the capacity (0..31) and how the rest is read: as UTF-16 text, as Latin-1 text,
// as a file's bytes, or as the children of a schema or a notification root.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  int capacity = data[0] & 0x1F;
  int mode = (data[0] >> 5) % 5;
  ++data;
  --size;
  BIDI_SCHEMA_ENTRY* entries = nullptr;
  int count = 0;
  if (mode == 2) {
    std::ofstream(g_file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    count = ReadBidiXmlFile(u"C:\\bidi.xml", capacity, &entries);
  } else {
    std::u16string text = mode == 0 ? Utf16Of(data, size) : Latin1Of(data, size);
    if (mode == 3) text = u"<bidi:Schema>" + text + u"</bidi:Schema>";
    if (mode == 4) text = u"<bidi:Notification>" + text + u"</bidi:Notification>";
    count = ReadBidiXmlString(text.c_str(), capacity, &entries);
  }
  if (entries) Check(entries, count, capacity);
  Require(entries || count == 0);
  FreeBidiEntries(entries);
  return 0;
}
