#include "spool/job_info.h"

#include <chrono>
#include <limits>

namespace winplat::spool {
namespace {

void fill_1(const JobRecord& j, DWORD position, Packer& pk, JOB_INFO_1W* r) {
  r->JobId = j.id;
  r->pPrinterName = pk.text(j.printer);
  r->pMachineName = pk.text(j.machine);
  r->pUserName = pk.text(j.user);
  r->pDocument = pk.text(j.document);
  r->pDatatype = pk.text(j.datatype);
  r->pStatus = pk.text_or_null(j.status_text);
  r->Status = j.status;
  r->Priority = j.priority;
  r->Position = position;
  r->TotalPages = j.pages;
  r->PagesPrinted = j.pages_printed;
  r->Submitted = system_time_of(j.submitted);
}

void fill_2(const JobRecord& j, DWORD position, Packer& pk, JOB_INFO_2W* r) {
  r->JobId = j.id;
  r->pPrinterName = pk.text(j.printer);
  r->pMachineName = pk.text(j.machine);
  r->pUserName = pk.text(j.user);
  r->pDocument = pk.text(j.document);
  r->pNotifyName = pk.text(j.user);
  r->pDatatype = pk.text(j.datatype);
  r->pPrintProcessor = pk.text(j.print_processor);
  r->pParameters = pk.text(j.parameters);
  r->pDriverName = pk.text(j.driver);
  r->pDevMode = pk.devmode(j.devmode);
  r->pStatus = pk.text_or_null(j.status_text);
  r->pSecurityDescriptor = nullptr;
  r->Status = j.status;
  r->Priority = j.priority;
  r->Position = position;
  r->StartTime = 0;
  r->UntilTime = 0;
  r->TotalPages = j.pages;
  r->Size = DWORD(std::min<uint64_t>(j.size, std::numeric_limits<DWORD>::max()));
  r->Submitted = system_time_of(j.submitted);
  r->Time = 0;
  r->PagesPrinted = j.pages_printed;
}

}  // namespace

size_t job_level_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(JOB_INFO_1W);
    case 2: return sizeof(JOB_INFO_2W);
    default: return 0;
  }
}

void fill_job(DWORD level, const JobRecord& job, DWORD position, Packer& pk, BYTE* record) {
  if (level == 1) fill_1(job, position, pk, reinterpret_cast<JOB_INFO_1W*>(record));
  if (level == 2) fill_2(job, position, pk, reinterpret_cast<JOB_INFO_2W*>(record));
}

SYSTEMTIME system_time_of(uint64_t ticks) {
  using namespace std::chrono;
  // FILETIME counts 100 ns from 1601-01-01; 1601 to 1970 is 11644473600 s.
  constexpr int64_t kEpochDelta = 11644473600LL;
  int64_t ms_total = int64_t(ticks / 10000) - kEpochDelta * 1000;
  sys_days day = floor<days>(sys_time<milliseconds>(milliseconds(ms_total)));
  year_month_day ymd(day);
  int64_t in_day = ms_total - duration_cast<milliseconds>(day.time_since_epoch()).count();
  SYSTEMTIME st{};
  st.wYear = WORD(int(ymd.year()));
  st.wMonth = WORD(unsigned(ymd.month()));
  st.wDay = WORD(unsigned(ymd.day()));
  st.wDayOfWeek = WORD(weekday(day).c_encoding());
  st.wHour = WORD(in_day / 3600000);
  st.wMinute = WORD(in_day / 60000 % 60);
  st.wSecond = WORD(in_day / 1000 % 60);
  st.wMilliseconds = WORD(in_day % 1000);
  return st;
}

}  // namespace winplat::spool
