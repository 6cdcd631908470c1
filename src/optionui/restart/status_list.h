// The dialog's status list: the readings before the run (stage 1) and after it (stage 2), and the
// recorded outcome.
#pragma once
#include <afxwin.h>

#include "restart_run.h"

void FillStatusList(CListBox& list, const RestartRun& run, int stage);
