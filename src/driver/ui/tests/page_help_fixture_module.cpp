// The page-help tests' resource module: the fixture page's template (res/page_help_fixture.rc) and
// nothing else.
#include <windows.h>

DLLEXPORT const int kPageHelpFixtureTemplate = 900;
