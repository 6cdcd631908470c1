// What a device record hands to the record that continues its job after the application changed
// the device context's settings.
#pragma once
#include "driver/gdi/pdev.h"

// The header-sent flag and both escape records. The first refuses a missing source, the second only a
// missing destination (a missing source then leaves the destination unchanged as well).
bool CopyEscapeState(PDEV* to, const PDEV* from);
bool CopyEscapeStateTo(PDEV* to, const PDEV* from);
// The escape state copy, then on the old record, unless a label application drives the job, VT when
// the tape is cut (after each label or after the job) and FF to close the old settings' page.
void CarryResetState(PDEV* from, PDEV* to);
