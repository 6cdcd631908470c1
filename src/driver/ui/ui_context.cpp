// The state of one open property sheet: built when the sheet opens, released when it closes.
#include <windows.h>
