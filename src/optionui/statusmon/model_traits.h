// What the two printers' status monitors differ in.
#pragma once

struct StatusMonitorModel {
  bool winder_question;  // the label winder's question (model A's label winder)
  bool print_modes;      // reverse order and one-at-a-time printing
};

#if defined(ORBELL_MODEL_A)
inline constexpr StatusMonitorModel kModel{true, true};
#else
inline constexpr StatusMonitorModel kModel{false, false};
#endif
