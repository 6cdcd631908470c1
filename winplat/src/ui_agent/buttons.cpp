#include "ui_agent/buttons.h"

#include <winuser.h>
#include <wtsapi32.h>

#include <cctype>
#include <charconv>

namespace winplat::ui_agent {
namespace {

struct Named {
  int id;
  const char* name;
};
constexpr Named kButtons[] = {
    {IDOK, "IDOK"},
    {IDCANCEL, "IDCANCEL"},
    {IDABORT, "IDABORT"},
    {IDRETRY, "IDRETRY"},
    {IDIGNORE, "IDIGNORE"},
    {IDYES, "IDYES"},
    {IDNO, "IDNO"},
    {IDCLOSE, "IDCLOSE"},
    {IDHELP, "IDHELP"},
    {IDTRYAGAIN, "IDTRYAGAIN"},
    {IDCONTINUE, "IDCONTINUE"},
    {IDTIMEOUT, "IDTIMEOUT"},
    {IDASYNC, "IDASYNC"},
};

bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string button_name(int id) {
  for (const auto& b : kButtons)
    if (b.id == id) return b.name;
  return {};
}

std::optional<int> parse_button(std::string_view text) {
  for (const auto& b : kButtons)
    if (same_nocase(text, b.name)) return b.id;
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string describe_button(int id) {
  std::string name = button_name(id);
  return name.empty() ? std::to_string(id) : std::to_string(id) + " (" + name + ")";
}

}  // namespace winplat::ui_agent
