// Both models' test programs run the same tests; each names its suites after its model so that the
// two programs' tests stay apart in CTest and in failure reports.
#pragma once

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
#else
#define MODEL_SUITE(name) name##ModelB
#endif
