// Logging hooks the components call at their trace points. This build writes no log: the calls are
// kept so every caller links and the trace points stay in place.
#include "optionui/runtime/ou_core.h"

DLLEXPORT void WINAPIV CouOutputLog(LPCWSTR /*format*/, ...) {}
DLLEXPORT void WINAPIV CouOutputLogError(LPCWSTR /*format*/, ...) {}
DLLEXPORT void WINAPIV CouOutputWinLog(LPCWSTR /*format*/, ...) {}
DLLEXPORT void WINAPI CouAssert(BOOL /*condition*/, LPCWSTR /*expression*/, LPCWSTR /*file*/, int /*line*/) {}
