// "msctls_progress32": a bar filled to its position within a range (0 to 100 at first). Every
// position message answers the previous position; PBM_STEPIT past the upper end starts over from
// the lower end.
#include <algorithm>
#include <cstdint>

#include "user/controls/control_procedures.h"

namespace winplat::user::controls {
namespace {

// Keeps a range, a position and a step, and answers the PBM_ messages from them. Position messages
// go through move_to or step_it and range messages through set_range; all three end in clamped, so
// pos stays within the range whatever a caller sends.
struct ProgressState : ControlState {
  int low = 0, high = 100, pos = 0, step = 10;
};

// std::clamp needs ordered bounds, so the upper one is raised to low when high is smaller: a range
// of 50 to 20 gives 50 for every v.
int clamped(const ProgressState& s, int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, s.low, std::max(s.low, s.high)));
}

LRESULT set_range(ProgressState& s, int low, int high) {
  LRESULT old = MAKELRESULT(s.low, s.high);
  s.low = low, s.high = high;
  s.pos = clamped(s, s.pos);
  return old;
}

LRESULT move_to(ProgressState& s, int64_t to) {
  int old = s.pos;
  s.pos = clamped(s, to);
  return old;
}

LRESULT step_it(ProgressState& s) {
  int old = s.pos;
  int64_t next = int64_t(s.pos) + s.step;
  int64_t range = int64_t(s.high) - s.low;
  // With 0 to 100, pos 95 and step 10, next is 105 and becomes 5. Landing exactly on 100 stays
  // there, so the bar can show full. The range test keeps % from dividing by zero.
  if (next > s.high && range > 0) next = s.low + (next - s.low) % range;
  s.pos = clamped(s, next);
  return old;
}

LRESULT get_range(const ProgressState& s, WPARAM want_low, LPARAM out) {
  if (auto* r = reinterpret_cast<PBRANGE*>(out)) *r = PBRANGE{s.low, s.high};
  return want_low ? s.low : s.high;
}

LRESULT handle(HWND h, ProgressState& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case PBM_SETRANGE: return set_range(s, LOWORD(lp), HIWORD(lp));
    case PBM_SETRANGE32: return set_range(s, static_cast<int>(wp), static_cast<int>(lp));
    case PBM_GETRANGE: return get_range(s, wp, lp);
    case PBM_SETPOS: return move_to(s, static_cast<int>(wp));
    // Added in 64 bits, so a huge delta is clamped instead of overflowing.
    case PBM_DELTAPOS: return move_to(s, int64_t(s.pos) + static_cast<int>(wp));
    case PBM_SETSTEP: { int old = s.step; s.step = static_cast<int>(wp); return old; }
    case PBM_GETSTEP: return s.step;
    case PBM_STEPIT: return step_it(s);
    case PBM_GETPOS: return s.pos;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace

LRESULT CALLBACK progress_procedure(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return procedure<ProgressState, handle>(h, msg, wp, lp);
}

}  // namespace winplat::user::controls
