// The job header that opens every print job, the escape blocks behind it and the setting packets.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

inline constexpr int kJobHeaderSize = kModelA ? 2190 : 2187;

// The job's choices as the header and the setting packets carry them, after the escape overrides.
enum class PrintSpeed { kHigh, kMedium, kLow };
struct JOB_CHOICES {
  int tapeRow;
  int cutValue;        // 0 after each label, 1 after the job, 2 none
  int halfCutValue;    // 0 half cut, 1 none
  bool halfCutGranted;
  int halfCutContinuous;  // 0 join, 1 separate
  PrintSpeed speed;
  BYTE flagByte;
  int density;
  bool marked;
};

bool IsMarked(const PRIVATE_DEVMODE* dm);
// Works out the choices; a speed override is written back into the DEVMODE's speedId.
JOB_CHOICES ComputeJobChoices(PDEV* p);
// Fills kJobHeaderSize bytes.
void BuildJobHeader(const PDEV* p, const JOB_CHOICES& c, BYTE* out);
// The setting packets in the model's order; returns the bytes written to out (at most 128).
int BuildSettingPackets(const PDEV* p, const JOB_CHOICES& c, BYTE* out);
// Header, escape blocks and settings, once per job: nothing once the job's page counter is above 1.
void SendJobHeader(PDEV* p);
