// The pages' procedures behind the sheet's one page procedure, and strict mode's late calls.
#include "propsheet/page_calls.h"

#include <winplat/propsheet_control.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace winplat::propsheet {
namespace {

struct Calls {
  std::mutex lock;
  std::unordered_map<HWND, PageBinding> pages;
  bool strict = false;
  unsigned generation = 1;  // pages of this generation or later are not released
  std::vector<std::string> late;
};

Calls& calls() {
  static Calls* c = new Calls;  // used until the process ends
  return *c;
}

thread_local std::optional<PageBinding> t_next;

std::string narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace

void bind_next_page(const PageBinding& binding) { t_next = binding; }

void unbind_page(HWND page) {
  Calls& c = calls();
  std::lock_guard g(c.lock);
  c.pages.erase(page);
}

unsigned page_generation() {
  Calls& c = calls();
  std::lock_guard g(c.lock);
  return c.generation;
}

INT_PTR CALLBACK page_procedure(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  PageBinding binding;
  {
    Calls& c = calls();
    std::lock_guard g(c.lock);
    auto it = c.pages.find(page);
    if (it == c.pages.end() && t_next) {
      it = c.pages.emplace(page, *t_next).first;
      t_next.reset();
    }
    if (it == c.pages.end()) return FALSE;
    binding = it->second;
    if (c.strict && binding.generation < c.generation) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%04X", msg);
      c.late.push_back(narrow(binding.title) + ": message " + hex);
    }
  }
  return binding.proc ? binding.proc(page, msg, wp, lp) : FALSE;
}

}  // namespace winplat::propsheet

namespace winplat {

void SetSheetStrict(bool on) {
  auto& c = propsheet::calls();
  std::lock_guard g(c.lock);
  c.strict = on;
  c.late.clear();
}

void SheetContextReleased() {
  auto& c = propsheet::calls();
  std::lock_guard g(c.lock);
  ++c.generation;
}

std::vector<std::string> LateSheetCalls() {
  auto& c = propsheet::calls();
  std::lock_guard g(c.lock);
  return c.late;
}

}  // namespace winplat
