#include "resources/resource_lookup.h"

#include <vector>

#include "base/utf16.h"
#include "modules/module_table.h"

namespace winplat::resources {
namespace {

bool matches(const rsrc::BlobView& view, uint32_t field, const ResId& want) {
  if (want.is_id) return !(field & rsrc::kNameIsString) && field == want.id;
  return (field & rsrc::kNameIsString) && equal_nocase(view.name_text(field), want.name);
}

// The languages FindResourceW tries, in order; -1 stands for "any".
std::vector<int> language_order() {
  WORD ui = GetUserDefaultUILanguage();
  return {ui,
          MAKELANGID(PRIMARYLANGID(ui), SUBLANG_NEUTRAL),
          MAKELANGID(PRIMARYLANGID(ui), SUBLANG_DEFAULT),
          MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
          MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
          MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
          -1};
}

}  // namespace

ResId res_id(LPCWSTR value) {
  ResId out;
  if (IS_INTRESOURCE(value)) {
    out.id = LOWORD(reinterpret_cast<ULONG_PTR>(value));
    return out;
  }
  std::u16string_view text = wview(value);
  if (text.size() > 1 && text[0] == u'#') {
    unsigned long n = 0;
    bool digits = true;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9' || n > 0xFFFF) digits = false;
      n = n * 10 + (c - u'0');
    }
    if (digits && n <= 0xFFFF) {
      out.id = static_cast<WORD>(n);
      return out;
    }
  }
  out.is_id = false;
  out.name = fold_upper(text);
  return out;
}

std::span<const uint8_t> blob_of(HMODULE module) {
  std::lock_guard guard(modules::loader_lock());
  modules::Module* m = module ? modules::find_module(module) : modules::program_module();
  return m ? modules::module_resources(*m) : std::span<const uint8_t>();
}

std::optional<Located> find_resource(HMODULE module, const ResId& type, const ResId& name, WORD language) {
  auto blob = blob_of(module);
  auto view = rsrc::BlobView::parse(blob);
  if (!view || view->size() == 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return std::nullopt;
  }
  bool type_seen = false, name_seen = false;
  std::vector<size_t> candidates;
  for (size_t i = 0; i < view->size(); ++i) {
    auto e = view->entry(i);
    if (!matches(*view, e.type, type)) continue;
    type_seen = true;
    if (!matches(*view, e.name, name)) continue;
    name_seen = true;
    candidates.push_back(i);
  }
  auto pick = [&](int lang) -> std::optional<Located> {
    for (size_t i : candidates)
      if (lang < 0 || view->entry(i).lang == lang) return Located{blob, i, view->entry(i)};
    return std::nullopt;
  };
  std::vector<int> order = language == 0 ? language_order() : std::vector<int>{language};
  for (int lang : order)
    if (auto hit = pick(lang)) return hit;
  SetLastError(!type_seen   ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : !name_seen ? ERROR_RESOURCE_NAME_NOT_FOUND
                            : ERROR_RESOURCE_LANG_NOT_FOUND);
  return std::nullopt;
}

HRSRC to_hrsrc(const Located& r) {
  const uint8_t* entries = r.blob.data() + rsrc::get32(r.blob.data() + rsrc::kHdrEntriesOffset);
  return reinterpret_cast<HRSRC>(const_cast<uint8_t*>(entries + r.index * rsrc::kEntrySize));
}

namespace {

std::optional<rsrc::Entry> entry_in(std::span<const uint8_t> blob, HRSRC h) {
  auto view = rsrc::BlobView::parse(blob);
  if (!view) return std::nullopt;
  auto p = reinterpret_cast<uintptr_t>(h);
  auto first = reinterpret_cast<uintptr_t>(blob.data()) + rsrc::get32(blob.data() + rsrc::kHdrEntriesOffset);
  if (p < first || (p - first) % rsrc::kEntrySize != 0) return std::nullopt;
  size_t index = (p - first) / rsrc::kEntrySize;
  if (index >= view->size()) return std::nullopt;
  return view->entry(index);
}

}  // namespace

std::optional<rsrc::Entry> from_hrsrc(HMODULE module, HRSRC h) {
  if (!h) return std::nullopt;
  if (auto e = entry_in(blob_of(module), h)) return e;
  std::lock_guard guard(modules::loader_lock());
  for (modules::Module* m : modules::modules_in_order())
    if (auto e = entry_in(modules::module_resources(*m), h)) return e;
  return std::nullopt;
}

}  // namespace winplat::resources
