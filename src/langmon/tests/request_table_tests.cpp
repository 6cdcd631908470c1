// The status query's message tables, checked row by row against the rows worked out for each model.
#include <gtest/gtest.h>

#include <vector>

#include "langmon/lm_model.h"
#include "langmon/request_status_tables.h"

namespace {

// The row expected for one message id; the three numbers are compared by value with the fields of
// the same name.
struct Expected {
  DWORD id;
  int keep, show, result;
};

// ASSERT_NE leaves just this helper when the id is missing, so the null row is not read and the
// caller's loop goes on with the next id.
void ExpectRow(std::span<const StatusMessageRow> table, const Expected& e) {
  SCOPED_TRACE(e.id);
  const StatusMessageRow* row = FindStatusRow(table, e.id);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->keep, e.keep);
  EXPECT_EQ(row->show, e.show);
  EXPECT_EQ(row->result, e.result);
}

TEST(RequestStatusTables, TableA) {
  // The size catches a row added or lost outside the nine ids compared below.
  EXPECT_EQ(StatusTableA().size(), 36u);
  for (const Expected& e : std::vector<Expected>{{4010, 0, 1, 1}, {4019, 0, 0, 0}, {4022, 1, 0, 1},
                                                  {4049, 1, 0, 0}, {7001, 1, 0, 1}, {7005, 0, 1, 1},
                                                  {4207, 0, 1, 1}, {4214, 1, 0, 1}, {7007, 0, 1, 1}})
    ExpectRow(StatusTableA(), e);
  EXPECT_EQ(FindStatusRow(StatusTableA(), 4013), nullptr);  // shown as 4012
}

TEST(RequestStatusTables, TableB) {
  // The two sizes differ by 7, which is the number of ids in the last loop: present in model A's
  // table, absent from model B's.
  EXPECT_EQ(StatusTableB().size(), kModelA ? 36u : 29u);
  for (const Expected& e : std::vector<Expected>{{4010, 1, 1, 1}, {4012, 0, 1, 1}, {4017, 0, 1, 1},
                                                  {4020, 0, 0, 0}, {7001, 1, 1, 1}, {7005, 1, 0, 1},
                                                  {4201, 0, 1, 1}, {4203, 1, 1, 1}, {4208, 1, 1, 1},
                                                  {7007, 0, 1, 1}})
    ExpectRow(StatusTableB(), e);
  // Model B's printer has no status for these.
  for (DWORD id : {4207u, 4209u, 4211u, 4212u, 4213u, 4214u, 4215u})
    EXPECT_EQ(FindStatusRow(StatusTableB(), id) != nullptr, kModelA) << id;
}

}  // namespace
