#include "testkit/registry_dump.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "testkit/strings.h"

namespace testkit {
namespace {

struct TypeName {
  DWORD type;
  const char* name;
};
constexpr TypeName kTypes[] = {
    {REG_NONE, "REG_NONE"},           {REG_SZ, "REG_SZ"},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {REG_BINARY, "REG_BINARY"},
    {REG_DWORD, "REG_DWORD"},         {REG_DWORD_BIG_ENDIAN, "REG_DWORD_BIG_ENDIAN"},
    {REG_LINK, "REG_LINK"},           {REG_MULTI_SZ, "REG_MULTI_SZ"},
    {REG_QWORD, "REG_QWORD"},
};

std::string type_name(DWORD type) {
  for (const auto& t : kTypes)
    if (t.type == type) return t.name;
  return "REG_TYPE(" + std::to_string(type) + ")";
}

std::u16string chars(const std::vector<BYTE>& data) {
  std::u16string s(data.size() / 2, u'\0');
  std::memcpy(s.data(), data.data(), s.size() * 2);
  return s;
}

std::string quote_text(std::u16string_view s) { return "\"" + u8(s) + "\""; }

std::string hex_bytes(const std::vector<BYTE>& data) {
  std::string out;
  char buf[4];
  for (BYTE b : data) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += (out.empty() ? "" : " ") + std::string(buf);
  }
  return out;
}

std::string format_string(const std::vector<BYTE>& data) {
  std::u16string s = chars(data);
  bool terminated = !s.empty() && s.back() == u'\0';
  if (terminated) s.pop_back();
  return quote_text(s) + (terminated && data.size() % 2 == 0 ? "" : " (no NUL)");
}

std::string format_multi(const std::vector<BYTE>& data) {
  std::u16string s = chars(data);
  std::string out = "[";
  size_t start = 0;
  while (start < s.size() && s[start] != u'\0') {
    size_t end = s.find(u'\0', start);
    if (end == std::u16string::npos) end = s.size();
    out += (out.size() > 1 ? ", " : "") + quote_text(s.substr(start, end - start));
    start = end + 1;
  }
  return out + "]";
}

std::string format_number(const std::vector<BYTE>& data, size_t width) {
  if (data.size() != width) return hex_bytes(data) + " (" + std::to_string(data.size()) + " bytes)";
  uint64_t v = 0;
  std::memcpy(&v, data.data(), width);
  char buf[24];
  std::snprintf(buf, sizeof buf, width == 4 ? "0x%08llx" : "0x%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string format_value(DWORD type, const std::vector<BYTE>& data) {
  std::string head = type_name(type) + " ";
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
      return head + format_string(data);
    case REG_MULTI_SZ:
      return head + format_multi(data);
    case REG_DWORD:
      return head + format_number(data, 4);
    case REG_QWORD:
      return head + format_number(data, 8);
    default:
      return head + hex_bytes(data);
  }
}

void dump_key(HKEY key, const std::u16string& path, std::string& out) {
  out += "[" + u8(path) + "]\n";
  for (DWORD i = 0;; ++i) {
    std::u16string name(16384, u'\0');
    DWORD cch = 16384, type = 0, cb = 0;
    if (RegEnumValueW(key, i, name.data(), &cch, nullptr, &type, nullptr, &cb) != ERROR_SUCCESS) break;
    std::vector<BYTE> data(cb);
    cch = 16384;
    RegEnumValueW(key, i, name.data(), &cch, nullptr, &type, data.data(), &cb);
    data.resize(cb);
    name.resize(cch);
    out += (cch ? quote_text(name) : std::string("@")) + " = " + format_value(type, data) + "\n";
  }
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD cch = 256;
    if (RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    std::u16string child(name, cch);
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    dump_key(sub, path.empty() ? child : path + u"\\" + child, out);
    RegCloseKey(sub);
  }
}

}  // namespace

std::string registry_dump(HKEY root, std::u16string_view subkey) {
  HKEY key = nullptr;
  std::u16string sub(subkey);
  LSTATUS rc = RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return "<error " + std::to_string(rc) + ">";
  std::string out;
  dump_key(key, u"", out);
  RegCloseKey(key);
  return out;
}

std::string registry_value(HKEY root, std::u16string_view subkey, std::u16string_view name) {
  HKEY key = nullptr;
  std::u16string sub(subkey), value(name);
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return "<missing>";
  DWORD type = 0, cb = 0;
  std::string out = "<missing>";
  if (RegQueryValueExW(key, value.c_str(), nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
    std::vector<BYTE> data(cb);
    RegQueryValueExW(key, value.c_str(), nullptr, &type, data.data(), &cb);
    data.resize(cb);
    out = format_value(type, data);
  }
  RegCloseKey(key);
  return out;
}

}  // namespace testkit
