// The built-in window classes every process has: the controls a dialog template names, by name or by
// the atom a template uses for them.
#pragma once
#include <windows.h>

#include <span>

namespace winplat::user::controls {

struct ClassSpec {
  const char16_t* name;
  ATOM atom;  // the template ordinal (0x0080 Button ...), or 0 for a class templates name by text
  WNDPROC proc;
  int wnd_extra;
  UINT style;
};

// Registered once per process, on the first class lookup that misses the program's own classes.
std::span<const ClassSpec> builtin_classes();

}  // namespace winplat::user::controls
