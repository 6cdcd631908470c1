#include "profile/profile_read.h"

#include "base/utf16.h"
#include "profile/profile_file.h"

namespace winplat::profile {
namespace {

LoadedProfile load(const WCHAR* file) {
  auto host = host_file(wview(profile_name(file)));
  return host ? read_profile(*host) : LoadedProfile{};
}

ProfileAnswer single(std::u16string s) { return ProfileAnswer{false, {std::move(s)}}; }

ProfileAnswer fallback(const WCHAR* def) {
  std::u16string_view d = wview(def);
  while (!d.empty() && (d.back() == u' ' || d.back() == u'\t')) d.remove_suffix(1);
  SetLastError(ERROR_FILE_NOT_FOUND);
  return single(std::u16string(d));
}

}  // namespace

const WCHAR* profile_name(const WCHAR* file) { return file ? file : u"win.ini"; }

ProfileAnswer string_answer(const WCHAR* app, const WCHAR* key, const WCHAR* def, const WCHAR* file) {
  LoadedProfile p = load(file);
  if (!p.exists) return fallback(def);
  if (!app) return ProfileAnswer{true, p.doc.section_names()};
  if (!key) return p.doc.has_section(wview(app)) ? ProfileAnswer{true, p.doc.key_names(wview(app))} : fallback(def);
  auto value = p.doc.value(wview(app), wview(key));
  return value ? single(std::move(*value)) : fallback(def);
}

UINT int_answer(const WCHAR* app, const WCHAR* key, INT def, const WCHAR* file) {
  if (!app || !key) return static_cast<UINT>(def);
  LoadedProfile p = load(file);
  auto value = p.exists ? p.doc.value(wview(app), wview(key)) : std::nullopt;
  if (!value || value->empty()) return static_cast<UINT>(def);
  std::u16string_view v = *value;
  bool negative = !v.empty() && v[0] == u'-';
  if (!v.empty() && (v[0] == u'-' || v[0] == u'+')) v.remove_prefix(1);
  UINT n = 0;
  for (char16_t c : v) {
    if (c < u'0' || c > u'9') break;
    n = n * 10 + static_cast<UINT>(c - u'0');
  }
  return negative ? 0u - n : n;
}

}  // namespace winplat::profile
