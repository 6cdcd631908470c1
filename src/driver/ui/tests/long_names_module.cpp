// The paper-name tests' library: the library's device-capability entries over a string table whose tape
// names do not fit a name slot (res/long_names.rc).
#include <windows.h>
#include <winddiui.h>

// Taking the entries' addresses links them into this module, where GetProcAddress finds them.
DLLEXPORT const FARPROC kLongNamesEntries[] = {reinterpret_cast<FARPROC>(&DrvDeviceCapabilities),
                                               reinterpret_cast<FARPROC>(&DrvSplDeviceCaps)};
