#include "driver/gdi/record_carry.h"

#include "driver/common/model_tables.h"
#include "driver/gdi/job_header.h"
#include "driver/gdi/spool_buffer.h"

namespace {

void CopyState(PDEV* to, const PDEV* from) {
  to->headerSent = from->headerSent;
  to->escapeData = from->escapeData;
  to->escapeOverrides = from->escapeOverrides;
}

}  // namespace

bool CopyEscapeState(PDEV* to, const PDEV* from) {
  if (!from) return false;
  if (to) CopyState(to, from);
  return true;
}

bool CopyEscapeStateTo(PDEV* to, const PDEV* from) {
  if (!to) return false;
  if (from) CopyState(to, from);
  return true;
}

void CarryResetState(PDEV* from, PDEV* to) {
  CopyEscapeState(to, from);
  if (IsMarked(from->dm)) return;
  int cut = GetOptionRowValue(kTapeCutTable, from->dm->tapeCutIndex,
                              GetOptionRowValue(kTapeCutTable, kDefaultSettings.tapeCutIndex, 0));
  const BYTE vt = 0x0B, ff = 0x0C;
  if (cut < 2) WriteSpoolData(from, &vt, 1);
  WriteSpoolData(from, &ff, 1);
}
