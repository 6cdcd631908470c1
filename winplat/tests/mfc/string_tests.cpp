// CString: formatting through the platform's formatter and string resources of the program.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "testkit/machine_test.h"

namespace {

using FrameworkString = testkit::MachineTest;

TEST_F(FrameworkString, FormatPadsAndKeepsLongOutputWhole) {
  CString s;
  s.Format(u"%4d", 3);
  EXPECT_EQ(s.str(), u"   3");
  s.Format(u"%s-%02d", u"UI", 7);
  EXPECT_EQ(s.str(), u"UI-07");
  // Longer than the 1024 characters the wsprintf family stops at.
  std::u16string long_text(3000, u'x');
  s.Format(u"[%s]", long_text.c_str());
  EXPECT_EQ(s.GetLength(), 3002);
  s.Format(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(FrameworkString, LoadStringReadsTheProgramsTable) {
  CString s;
  ASSERT_TRUE(s.LoadString(301));
  EXPECT_EQ(s.str(), u"%4dページ目から再開");
  CString page;
  page.Format(s, 3);
  EXPECT_EQ(page.str(), u"   3ページ目から再開");
  s = u"left over";
  EXPECT_FALSE(s.LoadString(399));
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(FrameworkString, ConcatenatesAndCompares) {
  CString a(u"24"), b(u"mm");
  EXPECT_TRUE(a + b == u"24mm");
  CString none(static_cast<LPCWSTR>(nullptr));
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
