// The paper page. Its controls are not built yet: it handles no message, so the dialog manager's
// defaults apply.
#include "driver/ui/page_procedures.h"

INT_PTR CALLBACK PaperPageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
