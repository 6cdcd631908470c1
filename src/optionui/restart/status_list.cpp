/*
 * Rebuilds the whole list on each call, a row being a label joined to its value. Stage 1 shows the
 * readings before the run and, while there is no error, the applying row; stage 2 adds the
 * readings after it and the session result. Error rows close the list at stage 2, or at once when
 * the outcome holds an error.
 */
#include "status_list.h"

#include "res/restart_res.h"
#include "service_state.h"

namespace {

CString Load(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

void Add(CListBox& list, UINT label, const CString& value) { list.AddString(Load(label) + value); }

}  // namespace

void FillStatusList(CListBox& list, const RestartRun& run, int stage) {
  const RestartOutcome outcome = run.Outcome();
  const bool failed = outcome.kind != kErrorKindNone;
  list.ResetContent();
  Add(list, IDS_MANAGER_BEFORE, Load(run.managerBefore ? IDS_RUNNING : IDS_NOT_RUNNING));
  Add(list, IDS_SERVICE_BEFORE, Load(ServiceStateStringId(run.serviceStateBefore)));
  if (stage == 1 && !failed) list.AddString(Load(IDS_APPLYING));
  if (stage == 2) {
    list.AddString(Load(IDS_RULE));
    Add(list, IDS_MANAGER_AFTER, Load(run.managerAfter ? IDS_RUNNING : IDS_NOT_RUNNING));
    Add(list, IDS_SERVICE_AFTER, Load(ServiceStateStringId(run.serviceStateAfter)));
    Add(list, IDS_SESSION_RESULT, Load(run.sessionCheckPassed ? IDS_OK : IDS_NG));
  }
  if (stage != 2 && !failed) return;
  list.AddString(Load(IDS_RULE));
  if (!failed) {
    Add(list, IDS_ERROR_INFO, Load(IDS_NONE));
    return;
  }
  Add(list, IDS_ERROR_INFO, outcome.message);
  CString detail;
  // Kind, location and error in that order: a missing manager program gives 4/230/2, where 2 is
  // the system's "file not found".
  detail.Format(Load(IDS_ERROR_DETAIL), static_cast<int>(outcome.kind), static_cast<int>(outcome.location),
                static_cast<int>(outcome.error));
  list.AddString(detail);
}
