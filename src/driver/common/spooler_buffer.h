// Spooler records fetched with the two-call protocol: a size query that must fail with
// ERROR_INSUFFICIENT_BUFFER, then one call into a zero-filled block of exactly that size.
#pragma once
#include <span>

#include <windows.h>
#include <winspool.h>

class SpoolerBuffer {
 public:
  SpoolerBuffer() = default;
  SpoolerBuffer(const SpoolerBuffer&) = delete;
  SpoolerBuffer& operator=(const SpoolerBuffer&) = delete;
  ~SpoolerBuffer();

  BYTE* data() const { return data_; }
  DWORD size() const { return size_; }
  // The record at the start of the block.
  template <class T>
  T* as() const {
    return size_ >= sizeof(T) ? reinterpret_cast<T*>(data_) : nullptr;
  }
  // The bytes from p to the end of the block; empty when p does not point into it.
  std::span<const BYTE> tail(const void* p) const;
  // Hands the block to the caller, who frees it with FreeAllocated.
  BYTE* release();

  bool FetchPrinter(HANDLE printer, DWORD level);
  bool FetchDriver(HANDLE printer, DWORD level);
  bool FetchJob(HANDLE printer, DWORD jobId, DWORD level);

 private:
  template <class Call>
  bool Query(Call call);

  BYTE* data_ = nullptr;
  DWORD size_ = 0;
};

// The level-2 information's strings, empty when the spooler gives none.
inline LPCWSTR OrEmpty(LPCWSTR s) { return s ? s : u""; }
