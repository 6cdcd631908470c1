// The Windows version as the monitor's OS code (103, 201 to 210; the even codes are server editions).
#pragma once

// -1 when the version is none of the table's; that answer is not kept, so the next call looks again.
int ClassifyOsVersion();
// Forgets the kept code (the machine's version changed under a test).
void ForgetOsVersion();
