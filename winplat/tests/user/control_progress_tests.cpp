// Progress bars: each message and what it answers, in one sequence.
#include "control_test_util.h"

namespace {

using namespace control_test;

// Sends one progress bar a table of messages in order and checks, after each one, the message's
// own answer and the position PBM_GETPOS reports. The steps share the control, so a row's expected
// values depend on the rows before it.
class ProgressTest : public ControlTest {};

TEST_F(ProgressTest, EachMessageAnswersThePreviousValue) {
  HWND p = child(PROGRESS_CLASSW, 0, u"", 120, 200, 16);
  struct Step {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    LRESULT pos_after;
  };
  // From 200 a step of 40 would pass the top of 0..200, so the bar wraps to 40; PBM_SETPOS clamps
  // instead, taking 500 to 200 and -5 to 0.
  const Step steps[] = {
      {PBM_SETRANGE32, 0, 200, MAKELRESULT(0, 100), 0},  // the range was 0..100
      {PBM_SETPOS, 50, 0, 0, 50},
      {PBM_DELTAPOS, 30, 0, 50, 80},
      {PBM_SETSTEP, 40, 0, 10, 80},  // the step was 10
      {PBM_STEPIT, 0, 0, 80, 120},
      {PBM_STEPIT, 0, 0, 120, 160},
      {PBM_STEPIT, 0, 0, 160, 200},
      {PBM_STEPIT, 0, 0, 200, 40},  // past the end it starts over
      {PBM_SETPOS, 500, 0, 40, 200},
      {PBM_SETPOS, static_cast<WPARAM>(-5), 0, 200, 0},
      {PBM_SETRANGE, 0, MAKELPARAM(10, 20), MAKELRESULT(0, 200), 10},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.msg - WM_USER);
    EXPECT_EQ(SendMessageW(p, s.msg, s.wp, s.lp), s.answer);
    EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), s.pos_after);
  }
  PBRANGE range{};
  EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 10);
  EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, FALSE, 0), 20);
  EXPECT_EQ(range.iLow, 10);
  EXPECT_EQ(range.iHigh, 20);
}

}  // namespace
