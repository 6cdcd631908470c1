#include "driver/common/spooler_buffer.h"
#include "driver/common/memory_helpers.h"

SpoolerBuffer::~SpoolerBuffer() { FreeAllocated(data_); }

std::span<const BYTE> SpoolerBuffer::tail(const void* p) const {
  auto* b = static_cast<const BYTE*>(p);
  if (!data_ || b < data_ || b >= data_ + size_) return {};
  return {b, static_cast<size_t>(data_ + size_ - b)};
}

BYTE* SpoolerBuffer::release() {
  BYTE* p = data_;
  data_ = nullptr;
  size_ = 0;
  return p;
}

template <class Call>
bool SpoolerBuffer::Query(Call call) {
  FreeAllocated(release());
  DWORD needed = 0;
  if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
  data_ = static_cast<BYTE*>(AllocZeroed(needed));
  if (!data_) return false;
  size_ = needed;
  if (call(data_, size_, &needed)) return true;
  FreeAllocated(release());
  return false;
}

bool SpoolerBuffer::FetchPrinter(HANDLE printer, DWORD level) {
  return Query([&](BYTE* buf, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, level, buf, size, needed);
  });
}

bool SpoolerBuffer::FetchDriver(HANDLE printer, DWORD level) {
  return Query([&](BYTE* buf, DWORD size, DWORD* needed) {
    return GetPrinterDriverW(printer, nullptr, level, buf, size, needed);
  });
}

bool SpoolerBuffer::FetchJob(HANDLE printer, DWORD jobId, DWORD level) {
  return Query([&](BYTE* buf, DWORD size, DWORD* needed) {
    return GetJobW(printer, jobId, level, buf, size, needed);
  });
}
