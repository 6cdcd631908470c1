// The status query's message tables: for each message a tape check can give, whether the tape bytes of
// the status block stay, whether the message is shown, and the query's result.
#pragma once
#include <windows.h>

#include <span>

struct StatusMessageRow {
  INT32 messageId;
  INT32 keep;
  INT32 show;
  INT32 result;
};

// Table A: the long-tape query (model A, mode 1). Table B: every other query; model B's own.
std::span<const StatusMessageRow> StatusTableA();
std::span<const StatusMessageRow> StatusTableB();
// The row of `id`, nullptr for none.
const StatusMessageRow* FindStatusRow(std::span<const StatusMessageRow> table, DWORD id);
