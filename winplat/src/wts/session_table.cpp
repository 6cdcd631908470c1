#include "wts/session_table.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "base/machine.h"
#include "base/utf16.h"
#include <winplat/control.h>

namespace winplat::wts {
namespace {

constexpr const char* kStateNames[] = {"Active", "Connected", "ConnectQuery", "Shadow", "Disconnected",
                                       "Idle",   "Listen",    "Reset",        "Down",   "Init"};

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> split_commas(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    parts.push_back(trimmed(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

template <class T>
bool parse_number(std::string_view s, T& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

std::optional<WTS_CONNECTSTATE_CLASS> parse_state(const std::string& s) {
  for (size_t i = 0; i < std::size(kStateNames); ++i)
    if (::strcasecmp(s.c_str(), kStateNames[i]) == 0) return static_cast<WTS_CONNECTSTATE_CLASS>(i);
  unsigned n = 0;
  if (parse_number(s, n) && n < std::size(kStateNames)) return static_cast<WTS_CONNECTSTATE_CLASS>(n);
  return std::nullopt;
}

std::optional<Session> parse_session(const std::string& key, const std::string& value) {
  Session s;
  auto parts = split_commas(value);
  auto state = parts.size() >= 2 ? parse_state(parts[1]) : std::nullopt;
  if (!parse_number(trimmed(key), s.id) || !state || parts[0].empty()) return std::nullopt;
  s.station = from_utf8(parts[0]);
  s.state = *state;
  if (parts.size() >= 3) s.user = from_utf8(parts[2]);
  if (parts.size() >= 4) s.client = from_utf8(parts[3]);
  return s;
}

std::vector<Session> default_sessions() {
  return {{0, u"Services", WTSDisconnected, u"", u""},
          {1, u"Console", WTSActive, from_utf8(MachineSetting("machine", "User", "User")), u""}};
}

}  // namespace

std::vector<Session> sessions() {
  auto lines = MachineSection("sessions");
  if (lines.empty()) return default_sessions();
  std::vector<Session> out;
  for (const auto& [key, value] : lines)
    if (auto s = parse_session(key, value)) out.push_back(std::move(*s));
  std::stable_sort(out.begin(), out.end(), [](const Session& a, const Session& b) { return a.id < b.id; });
  return out;
}

std::optional<Session> find_session(DWORD id) {
  for (auto& s : sessions())
    if (s.id == id) return s;
  return std::nullopt;
}

bool has_desktop(const Session& s) { return s.state == WTSActive || s.state == WTSConnected; }

}  // namespace winplat::wts
