// REG_MULTI_SZ lists as the registry, the spooler, the services and the pending renames keep them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/multi_sz.h"

namespace {

using Items = std::vector<std::u16string>;

std::u16string_view data(const char16_t* s, size_t n) { return {s, n}; }

TEST(MultiSzTest, ListsInMemoryEndAtTheEmptyString) {
  EXPECT_EQ(winplat::split_multi_sz(static_cast<const WCHAR*>(nullptr)), Items{});
  EXPECT_EQ(winplat::split_multi_sz(u""), Items{});
  EXPECT_EQ(winplat::split_multi_sz(u"a\0bc\0\0later\0"), (Items{u"a", u"bc"}));
}

TEST(MultiSzTest, StoredDataSplitsByWhatAnEmptyStringMeans) {
  struct Case {
    const char* what;
    std::u16string_view data;
    Items ends_list, is_item;
  } cases[] = {
      {"terminated", data(u"a\0b\0\0", 5), {u"a", u"b"}, {u"a", u"b"}},
      {"terminators missing", data(u"a\0b", 3), {u"a", u"b"}, {u"a", u"b"}},
      {"a deletion inside", data(u"x\0\0y\0z\0\0", 8), {u"x"}, {u"x", u"", u"y", u"z"}},
      {"a deletion last", data(u"x\0\0\0", 4), {u"x"}, {u"x", u""}},
      {"the empty list", data(u"\0", 1), {}, {}},
      {"no data", data(u"", 0), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(winplat::split_multi_sz(c.data, winplat::EmptyString::kEndsList), c.ends_list);
    EXPECT_EQ(winplat::split_multi_sz(c.data, winplat::EmptyString::kIsItem), c.is_item);
  }
}

TEST(MultiSzTest, JoinWritesEachItemAndTheListTerminator) {
  EXPECT_EQ(winplat::join_multi_sz({}), std::u16string(1, u'\0'));
  EXPECT_EQ(winplat::join_multi_sz({u"a", u"", u"bc"}), std::u16string(u"a\0\0bc\0\0", 7));
  auto back = winplat::split_multi_sz(winplat::join_multi_sz({u"a", u"", u"bc"}), winplat::EmptyString::kIsItem);
  EXPECT_EQ(back, (Items{u"a", u"", u"bc"}));
}

}  // namespace
