#include "langmon/preview_feed.h"

#include "langmon/port_record.h"

// The preview pages are not built yet: a preview job's lines go nowhere.
bool PreviewStartLabel(LM_PORT_RECORD*, DWORD) { return true; }
bool PreviewAddLines(LM_PORT_RECORD*, const BYTE*) { return true; }
bool PreviewFinishPage(LM_PORT_RECORD*) { return true; }
