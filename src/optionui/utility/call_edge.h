// The exported edge: the printer's name taken in the caller's form, and no C++ exception past it.
#pragma once
#include <new>

#include "utility_calls.h"

namespace utility {

template <class Name, class Call>
int AtEdge(Name name, Call call) {
  try {
    PrinterName p;
    bool given = false;
    if constexpr (sizeof(*name) == sizeof(WCHAR)) {
      given = FromWide(name, p);
    } else {
      given = FromAnsi(name, p);
    }
    return given ? call(p) : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // namespace utility
