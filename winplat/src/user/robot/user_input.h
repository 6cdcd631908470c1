// Posting a person's input to a control's thread and waiting until it was handled.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>

#include "base/api_edge.h"

namespace winplat::robot {

// The control's dialog: the top of its parent chain.
HWND root_of(HWND h);
// An exported action through the API edge (its fault switch): empty when done, else why not.
template <class Body>
std::string action(const char* name, Body&& body) {
  return edge::call(name, std::string("the action failed"), [&]() -> std::string { return body(); });
}

// Empty when the window may take a person's input, else why not.
std::string refusal(HWND control);
// Posts the messages to `target`, then waits for an input mark behind them; empty when done.
std::string post_input(HWND target, std::initializer_list<MSG> messages);
// A built-in control of the window's thread that takes the input mark: the window, or the first
// control inside it; NULL for none.
HWND mark_carrier(HWND target);
// A left click at the point (client coordinates).
std::string click_at(HWND control, POINT p);

// The answer of a message the caller sends to read the control; 0 when it does not answer in time.
LRESULT ask(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
std::u16string class_of(HWND h);
bool is_class(HWND h, std::u16string_view name);
RECT client_of(HWND h);
inline POINT centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
inline MSG at(UINT msg, WPARAM wp, POINT p) { return MSG{nullptr, msg, wp, MAKELPARAM(p.x, p.y), 0, {}, 0}; }
inline MSG key(UINT msg, WPARAM vk, LPARAM flags) { return MSG{nullptr, msg, vk, flags, 0, {}, 0}; }

}  // namespace winplat::robot
