// The per-thread record of the engine's drawing calls (engine_record_control.h) and the frame the
// exported calls record through (engine_record.h).
#include "gdi/engine_record.h"

#include <new>
#include <utility>

namespace winplat {
namespace engine {

constinit thread_local RecordGate record_gate;

namespace {

std::vector<EngineCall>& calls() {
  thread_local std::vector<EngineCall> c;
  return c;
}

}  // namespace

// Out of memory for the record leaves the call unrecorded rather than failing the drawing.
void RecordedCall::begin(const char* name, SURFOBJ* dest) {
  try {
    call_.emplace();
    call_->name = name;
  } catch (const std::bad_alloc&) {
    call_.reset();
    return;
  }
  call_->dest = dest;
  if (dest) {
    call_->destSize = dest->sizlBitmap;
    call_->destFormat = dest->iBitmapFormat;
    call_->destDelta = dest->lDelta;
    call_->destFlags = dest->fjBitmap;
  }
  record_gate.busy = true;
}

void RecordedCall::end() {
  record_gate.busy = false;
  RecordEngineCall(std::move(*call_));
}

}  // namespace engine

void StartEngineRecording() {
  engine::calls().clear();
  engine::record_gate.on = true;
}

std::vector<EngineCall> StopEngineRecording() {
  engine::record_gate.on = false;
  return std::exchange(engine::calls(), {});
}

bool EngineRecording() { return engine::record_gate.on; }

void RecordEngineCall(EngineCall call) {
  if (!engine::record_gate.on) return;
  try {
    engine::calls().push_back(std::move(call));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace winplat
