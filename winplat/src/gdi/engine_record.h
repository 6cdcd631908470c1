// The recording frame of the exported Eng* drawing calls (engine_record_control.h): only the outermost
// call of a thread is recorded, so what the engine does inside one (EngCopyBits running EngBitBlt, a
// driver callback drawing) stays out of the record.
#pragma once
#include <winplat/engine_record_control.h>

#include <optional>

namespace winplat::engine {

struct RecordGate {
  bool on = false;    // the thread records
  bool busy = false;  // a recorded call of the thread is running
};
extern constinit thread_local RecordGate record_gate;

template <class T>
std::optional<T> Copied(const T* p) {
  return p ? std::optional<T>(*p) : std::nullopt;
}

// Lives for one entry call. `describe(EngineCall&)` fills in the arguments and runs only when the call
// is recorded; the destination is described at entry (a scratch bitmap is gone when the test looks).
class RecordedCall {
 public:
  template <class Describe>
  RecordedCall(const char* name, SURFOBJ* dest, Describe&& describe) {
    if (!record_gate.on || record_gate.busy) [[likely]]
      return;
    begin(name, dest);
    if (call_) describe(*call_);
  }
  ~RecordedCall() {
    if (call_) end();
  }
  RecordedCall(const RecordedCall&) = delete;
  RecordedCall& operator=(const RecordedCall&) = delete;

  // The call's result, kept for the record; a call that returns without it has failed (FALSE).
  BOOL operator()(BOOL result) {
    if (call_) call_->result = result;
    return result;
  }
  // Runs the drawing and keeps its result; no exception leaves an Eng* call: FALSE with
  // ERROR_NOT_ENOUGH_MEMORY when the drawing runs out of memory.
  template <class Draw>
  BOOL Run(Draw&& draw) {
    try {
      return (*this)(draw() ? TRUE : FALSE);
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  }

 private:
  void begin(const char* name, SURFOBJ* dest);
  void end();

  std::optional<EngineCall> call_;
};

}  // namespace winplat::engine
