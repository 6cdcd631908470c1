// Pages whose controls are not built yet: each handles no message, so the dialog manager's defaults
// apply. A page's own file replaces its entry here.
#include "driver/ui/page_procedures.h"

#if defined(ORBELL_MODEL_A)
INT_PTR CALLBACK AdvancedPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
#endif
