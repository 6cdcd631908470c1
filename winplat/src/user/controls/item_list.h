// The items of a list box or a combo box's list: texts with a value each, kept sorted on request.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat::user::controls {

struct Item {
  std::u16string text;
  LPARAM data = 0;
  bool selected = false;  // multiple-selection list boxes
};

class ItemList {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool valid(WPARAM index) const { return static_cast<int>(index) >= 0 && static_cast<int>(index) < count(); }
  Item& at(WPARAM index) { return items_[static_cast<size_t>(index)]; }
  const Item& at(WPARAM index) const { return items_[static_cast<size_t>(index)]; }

  // Where the text goes: the end, or before the first item that sorts after it.
  int add(std::u16string_view text, bool sorted);
  // At `index` (-1: the end); -1 when the index is past the end.
  int insert(WPARAM index, std::u16string_view text);
  bool erase(WPARAM index);
  void clear() { items_.clear(); }
  // The first item after `start` (-1: from the top, wrapping around) whose text begins with `text`,
  // or equals it; case does not matter. -1 when there is none.
  int find(WPARAM start, std::u16string_view text, bool exact) const;

 private:
  std::vector<Item> items_;
};

// The text an item message names in lParam (NULL reads as empty).
std::u16string_view item_text(LPARAM text);

}  // namespace winplat::user::controls
