// Item lists of list boxes and combo boxes.
#include "user/controls/item_list.h"

#include <algorithm>

#include "base/utf16.h"

namespace winplat::user::controls {
namespace {

// Holds the items in one vector, so an index is a position and shifts when an earlier item is
// added or removed. Callers that remember an index, as the list box does for its selection, must
// adjust it themselves. Order is kept only by add when asked to sort; insert puts the text where
// it is told.
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool less_nocase(std::u16string_view a, std::u16string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return fold(x) < fold(y); });
}

bool starts_nocase(std::u16string_view text, std::u16string_view prefix) {
  return prefix.size() <= text.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

int ItemList::add(std::u16string_view text, bool sorted) {
  auto at = items_.end();
  // Stops at the first item strictly greater, so equal texts keep their order of arrival. Adding
  // "banana" to "Apple" and "pear" gives index 1.
  if (sorted)
    at = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return less_nocase(text, i.text); });
  at = items_.insert(at, Item{std::u16string(text)});
  return static_cast<int>(at - items_.begin());
}

int ItemList::insert(WPARAM index, std::u16string_view text) {
  int i = static_cast<int>(index);
  if (i == -1) i = count();
  // An index equal to the count is allowed and appends.
  if (i < 0 || i > count()) return -1;
  items_.insert(items_.begin() + i, Item{std::u16string(text)});
  return i;
}

bool ItemList::erase(WPARAM index) {
  if (!valid(index)) return false;
  items_.erase(items_.begin() + static_cast<int>(index));
  return true;
}

int ItemList::find(WPARAM start, std::u16string_view text, bool exact) const {
  int first = static_cast<int>(start);
  if (first < -1 || first >= count()) first = -1;
  for (int step = 1; step <= count(); ++step) {
    // With 4 items and a start of 2, the order is 3, 0, 1, 2, so the start item is tried last; a
    // start of -1 begins at 0. An empty list skips the loop, so there is no division by zero.
    int i = (first + step) % count();
    const auto& t = items_[static_cast<size_t>(i)].text;
    if (exact ? equal_nocase(t, text) : starts_nocase(t, text)) return i;
  }
  return -1;
}

std::u16string_view item_text(LPARAM text) {
  auto* p = reinterpret_cast<const char16_t*>(text);
  return p ? std::u16string_view(p) : std::u16string_view();
}

}  // namespace winplat::user::controls
