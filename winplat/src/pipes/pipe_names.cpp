#include "pipes/pipe_names.h"

#include <cstdint>

#include "base/utf16.h"
#include "core/sysinfo_facts.h"

namespace winplat::pipes {
namespace {

constexpr std::u16string_view kPipeShare = u"PIPE\\";
constexpr size_t kMaxEncodedStem = 48;

std::u16string with_backslashes(std::u16string_view path) {
  std::u16string s(path);
  for (auto& c : s)
    if (c == u'/') c = u'\\';
  return s;
}

// "PIPE\NAME" after the server part -> the key.
DWORD key_after_share(std::u16string_view rest, std::u16string& key) {
  if (rest.size() < kPipeShare.size() || !equal_nocase(rest.substr(0, kPipeShare.size()), kPipeShare))
    return ERROR_INVALID_NAME;
  std::u16string_view name = rest.substr(kPipeShare.size());
  if (name.empty() || name.size() > kMaxNameChars) return ERROR_INVALID_NAME;
  key = fold_upper(name);
  return ERROR_SUCCESS;
}

bool is_this_computer(std::u16string_view server) {
  return server == u"." || equal_nocase(server, sysinfo::netbios_name()) ||
         equal_nocase(server, sysinfo::dns_host_name());
}

// FNV-1a with a final mix, so names that differ in one character differ in every digit.
uint64_t name_hash(std::string_view bytes, uint64_t basis) {
  uint64_t h = basis;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

void append_hex(std::string& out, uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += digits[(v >> shift) & 0xF];
}

}  // namespace

DWORD parse_server_path(std::u16string_view path, std::u16string& key) {
  std::u16string p = with_backslashes(path);
  if (!p.starts_with(u"\\\\.\\")) return ERROR_INVALID_NAME;
  return key_after_share(std::u16string_view(p).substr(4), key);
}

DWORD parse_client_path(std::u16string_view path, std::u16string& key) {
  std::u16string p = with_backslashes(path);
  if (!p.starts_with(u"\\\\")) return ERROR_INVALID_NAME;
  size_t end = p.find(u'\\', 2);
  if (end == std::u16string::npos || end == 2) return ERROR_INVALID_NAME;
  std::u16string_view server = std::u16string_view(p).substr(2, end - 2);
  DWORD err = key_after_share(std::u16string_view(p).substr(end + 1), key);
  if (err != ERROR_SUCCESS) return err;
  return is_this_computer(server) ? ERROR_SUCCESS : ERROR_BAD_NETPATH;
}

std::string file_stem(std::u16string_view key) {
  std::string bytes = to_utf8(key);
  std::string stem = "n_";
  static const char digits[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      stem += static_cast<char>(c);
    } else {
      stem += '%';
      stem += digits[c >> 4];
      stem += digits[c & 0xF];
    }
  }
  if (stem.size() <= kMaxEncodedStem) return stem;
  std::string hashed = "h_";
  append_hex(hashed, name_hash(bytes, 0xcbf29ce484222325ull));
  append_hex(hashed, name_hash(bytes, 0x84222325cbf29ce4ull));
  return hashed;
}

}  // namespace winplat::pipes
