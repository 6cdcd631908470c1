// The monitor's temporary files of a job: the job data file with every byte sent to the printer, and the
// page index file with the offset of each label in it; and the small file routines around them.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// Writes all `length` bytes, looping over short writes.
bool WriteAll(HANDLE file, const void* data, DWORD length);
// A new temporary file ("tmp" prefix, the user's temporary folder), read/write, not shared; its path in
// `name` (260 characters). NULL with `DetailCode` 201 on failure.
HANDLE CreateTempFile(LM_PORT_RECORD* port, LPWSTR name);
// The job data file and the page index file into their record fields; false with detail code 201.
bool CreateJobDataFile(LM_PORT_RECORD* port);
bool CreatePageIndexFile(LM_PORT_RECORD* port);
// Appends the `IndexCount` pending `PageOffsets` (already offsets into the job data file) to the page
// index file and clears the count; detail code 206 on failure.
bool FlushPageOffsets(LM_PORT_RECORD* port);
// The job data offset of label `index` (from 0) as the page index file holds it; detail code 207 on
// failure.
bool ReadOffsetAt(LM_PORT_RECORD* port, DWORD index, UINT64* offset);
// Reads up to `length` bytes of the job data file at `offset`.
bool ReadJobData(LM_PORT_RECORD* port, UINT64 offset, BYTE* buffer, DWORD length, DWORD* read);
