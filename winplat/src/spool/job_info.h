// JOB_INFO_1/2 of a job, as GetJob and EnumJobs return them.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "spool/job_store.h"
#include "spool/packer.h"

namespace winplat::spool {

size_t job_level_size(DWORD level);
// position: 1-based place in the printer's queue.
void fill_job(DWORD level, const JobRecord& job, DWORD position, Packer& pk, BYTE* record);
SYSTEMTIME system_time_of(uint64_t filetime_ticks);

}  // namespace winplat::spool
