// CreatePropertySheetPageW and DestroyPropertySheetPage: page records kept in a table, so a handle
// that is not one of them is refused rather than read.
#include "propsheet/page_handles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/api_edge.h"

namespace winplat::propsheet {
namespace {

// A record longer than this is taken for a bad size.
constexpr DWORD kMaxRecordBytes = 0x10000;

struct Table {
  std::mutex lock;
  std::unordered_map<HPROPSHEETPAGE, std::unique_ptr<PageRecord>> pages;
};

Table& table() {
  static Table* t = new Table;  // used until the process ends
  return *t;
}

std::u16string title_of(const PROPSHEETPAGEW& p) {
  if (!p.pszTitle) return {};
  if (IS_INTRESOURCE(p.pszTitle)) {
    WCHAR buffer[256] = {};
    int n = LoadStringW(p.hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p.pszTitle)), buffer, 256);
    return std::u16string(reinterpret_cast<const char16_t*>(buffer), static_cast<size_t>(n > 0 ? n : 0));
  }
  return std::u16string(reinterpret_cast<const char16_t*>(p.pszTitle));
}

}  // namespace

PageRecord* page_record(HPROPSHEETPAGE handle) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.pages.find(handle);
  return it == t.pages.end() ? nullptr : it->second.get();
}

}  // namespace winplat::propsheet

namespace ps = winplat::propsheet;

WINBASEAPI HPROPSHEETPAGE WINAPI CreatePropertySheetPageW(LPCPROPSHEETPAGEW page) {
  return winplat::edge::call("CreatePropertySheetPageW", HPROPSHEETPAGE{}, [&]() -> HPROPSHEETPAGE {
    // A page without a template is made (the common property-sheet library shows one of its own in
    // its place); a sheet refuses to show it.
    if (!page || page->dwSize < PROPSHEETPAGEW_V1_SIZE || page->dwSize > ps::kMaxRecordBytes ||
        ((page->dwFlags & PSP_DLGINDIRECT) && !page->pResource))
      return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    auto record = std::make_unique<ps::PageRecord>();
    record->words.assign(std::max((page->dwSize + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR),
                                  sizeof(PROPSHEETPAGEW) / sizeof(ULONG_PTR)),
                         0);
    std::memcpy(record->words.data(), page, page->dwSize);
    if (page->dwFlags & PSP_USETITLE) {
      record->title = ps::title_of(*page);
      record->has_title = true;
    }
    auto handle = reinterpret_cast<HPROPSHEETPAGE>(record.get());
    {
      ps::Table& t = ps::table();
      std::lock_guard g(t.lock);
      t.pages.emplace(handle, std::move(record));
    }
    return handle;
  });
}

WINBASEAPI BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE handle) {
  return winplat::edge::call("DestroyPropertySheetPage", FALSE, [&]() -> BOOL {
    std::unique_ptr<ps::PageRecord> record;
    {
      ps::Table& t = ps::table();
      std::lock_guard g(t.lock);
      auto it = t.pages.find(handle);
      if (it == t.pages.end()) return winplat::edge::fail(ERROR_INVALID_HANDLE);
      record = std::move(it->second);
      t.pages.erase(it);
    }
    PROPSHEETPAGEW* p = record->page();
    if ((p->dwFlags & PSP_USECALLBACK) && p->pfnCallback) p->pfnCallback(nullptr, PSPCB_RELEASE, p);
    return TRUE;
  });
}
